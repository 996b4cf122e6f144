// A monitor beside the primary one while the screensaver dances on every monitor: a GL window over the monitor
// with a stage of its own, the surface of a frame loop of its own. Its input goes to the picture frame window, as
// a black cover's does, so that one set of rules ends the screensaver.
#pragma once

#include "scene/FrameLoop.h"
#include "scene/Stage.h"
#include "win32/GLWindow.h"
#include "win32/InputWait.h"

namespace kw::wv {

class MonitorStage : public GLWindow, public FrameSurface {
public:
    // The figures and the help banner ("helpBanner.jpg") are read in the library's folder, as the picture frame
    // window's.
    MonitorStage(const RECT& monitor, const Camera& camera, const String& libraryFolder);
    // The stage goes with this window's context current.
    ~MonitorStage() override;

    Stage& getStage() { return _stage; }

    // The thread's one queue: whichever window's loop runs it dispatches every window's messages.
    void handleInput() override;
    void beginFrame() override { makeCurrent(); }
    SurfaceSize getSize() const override { return {_width, _height}; }
    void presentFrame() override;
    uint32_t getFramePeriod() const override { return framePeriod(getRefreshRate(), _width); }
    void waitForInput(uint32_t microseconds) override { _inputWait.wait(microseconds); }

private:
    Stage _stage;
    InputWait _inputWait;
    int _frames = 0;
    unsigned _firstFrame = 0;
};

} // namespace kw::wv
