/*
 * Turns a monitor's rectangle into a GL surface of the same place and size, without a parent
 * window.
 */
#include "win32/MonitorStage.h"

#include "foundation/Clock.h"
#include "foundation/Util.h"

namespace kw::wv {

// Right and bottom lie just outside the monitor, so the differences are its size: 1024 to 1824 is
// 800 wide.
MonitorStage::MonitorStage(const RECT& monitor, const Camera& camera, const String& libraryFolder,
                           SkinningPasses passes)
    : GLFrameSurface(nullptr, monitor.left, monitor.top, monitor.right - monitor.left, monitor.bottom - monitor.top,
                     camera, libraryFolder, passes) {
    setName(String("monitorStage"));
    leaveSwapsUnpaced();
}

MonitorStage::~MonitorStage() {
#ifdef ZT_FRAME_CAPTURE
    // The frame-rate harness reads this line.
    Util::printf("MonitorStage: %d frames in %u ms\n", _frames, Clock::getTickCount() - _firstFrame);
#endif
}

} // namespace kw::wv
