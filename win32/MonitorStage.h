// A monitor beside the primary one while the screensaver dances on every monitor: a GL window over the monitor
// with a stage of its own, the surface of a frame loop of its own. Its input goes to the picture frame window, as
// a black cover's does, so that one set of rules ends the screensaver.
#pragma once

#include "win32/GLFrameSurface.h"

namespace kw::wv {

class MonitorStage : public GLFrameSurface {
public:
    // The figures and the help banner ("helpBanner.jpg") are read in the library's folder, as the picture frame
    // window's.
    MonitorStage(const RECT& monitor, const Camera& camera, const String& libraryFolder, SkinningPasses passes);
    ~MonitorStage() override;
};

} // namespace kw::wv
