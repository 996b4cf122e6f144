#include "win32/MonitorStage.h"

#include "win32/MessagePump.h"

namespace kw::wv {

MonitorStage::MonitorStage(const RECT& monitor, const Camera& camera)
    : GLWindow(nullptr, monitor.left, monitor.top, monitor.right - monitor.left, monitor.bottom - monitor.top),
      _stage(static_cast<float>(monitor.right - monitor.left) / static_cast<float>(monitor.bottom - monitor.top),
             camera) {
    setName(String("monitorStage"));
    leaveSwapsUnpaced();
    _stage.loadHelpBanner("helpBanner.jpg");
}

MonitorStage::~MonitorStage() {
    makeCurrent();
    _stage.resetScene();
}

void MonitorStage::handleInput() { dispatchQueuedMessages(); }

} // namespace kw::wv
