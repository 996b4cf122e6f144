// A GL window that is the surface of a frame loop: the stage it shows, drawn with the window's context current, the
// thread's one queue of messages run meanwhile, no more frames than the display shows. The picture frame window and
// each further monitor's stage are one.
#pragma once

#include "scene/FrameLoop.h"
#include "scene/Stage.h"
#include "win32/GLWindow.h"
#include "win32/InputWait.h"

namespace kw::wv {

class GLFrameSurface : public GLWindow, public FrameSurface {
public:
    // The window as GLWindow makes it, and a stage for its proportions whose figures (and the help banner,
    // "helpBanner.jpg") are read in the library's folder and whose figures' frame passes run in the given copy.
    GLFrameSurface(HWND parent, int x, int y, int width, int height, const Camera& camera,
                   const String& libraryFolder, SkinningPasses passes);
    // The stage goes with this window's context current.
    ~GLFrameSurface() override;

    Stage& getStage() { return _stage; }

    // Whichever window's loop runs the queue dispatches every window's messages.
    void handleInput() override;
    void beginFrame() override { makeCurrent(); }
    SurfaceSize getSize() const override { return {_width, _height}; }
    void presentFrame() override;
    // No more frames than the display shows, a preview's at most 30 a second.
    uint32_t getFramePeriod() const override { return framePeriod(getRefreshRate(), _width); }
    void waitForInput(uint32_t microseconds) override { _inputWait.wait(microseconds); }

protected:
    // The frames presented so far and the tick of the first, for the frame-rate harness's line.
    int _frames = 0;
    unsigned _firstFrame = 0;

private:
    Stage _stage;
    InputWait _inputWait;
};

} // namespace kw::wv
