#include "win32/MonitorStage.h"

#include "foundation/Clock.h"
#include "foundation/Util.h"
#include "win32/MessagePump.h"

namespace kw::wv {

MonitorStage::MonitorStage(const RECT& monitor, const Camera& camera, const String& libraryFolder)
    : GLWindow(nullptr, monitor.left, monitor.top, monitor.right - monitor.left, monitor.bottom - monitor.top),
      _stage(static_cast<float>(monitor.right - monitor.left) / static_cast<float>(monitor.bottom - monitor.top),
             camera, libraryFolder) {
    setName(String("monitorStage"));
    leaveSwapsUnpaced();
    _stage.loadHelpBanner("helpBanner.jpg");
}

MonitorStage::~MonitorStage() {
#ifdef ZT_FRAME_CAPTURE
    // The frame-rate harness reads this line.
    Util::printf("MonitorStage: %d frames in %u ms\n", _frames, Clock::getTickCount() - _firstFrame);
#endif
    makeCurrent();
    _stage.resetScene();
}

void MonitorStage::handleInput() { dispatchQueuedMessages(); }

void MonitorStage::presentFrame() {
    if (_frames++ == 0) _firstFrame = Clock::getTickCount();
    swapBuffers();
}

} // namespace kw::wv
