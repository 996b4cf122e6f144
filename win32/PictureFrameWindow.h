// The one drawing surface of every run mode: a GL window holding the stage of the current picture frame, whose
// window procedure turns input into the screensaver's rules and hands what they ask for to the window's owner.
#pragma once

#include "scene/FrameCapture.h"
#include "scene/FrameLoop.h"
#include "scene/ScreensaverInput.h"
#include "scene/Stage.h"
#include "win32/GLWindow.h"
#include "win32/InputWait.h"

#include <vector>

#include <memory>

namespace kw::wv {

// What the window's input asks of the run that owns it.
class PictureFrameWindowOwner {
public:
    virtual ~PictureFrameWindowOwner() = default;
    virtual InputContext getInputContext() const = 0;
    // Carries out what the input rules decided (never InputAction::None).
    virtual void onInputAction(InputAction action, HWND window) = 0;
    // The window is being closed or destroyed: the run is asked to end.
    virtual void onWindowClosed(HWND window) = 0;
};

class PictureFrameWindow : public GLWindow, public FrameSurface {
public:
    // The figures and the help banner ("helpBanner.jpg") are read in the library's folder.
    PictureFrameWindow(HWND parent, int width, int height, const Camera& camera, const String& libraryFolder,
                       PictureFrameWindowOwner& owner);
    ~PictureFrameWindow() override;

    Stage& getStage() { return _stage; }

    // A frame of the loop: the window's own messages, then drawing with the context current, then the frame
    // presented (and, in the test build, copied out).
    void handleInput() override;
    void beginFrame() override { makeCurrent(); }
    SurfaceSize getSize() const override { return {_width, _height}; }
    void presentFrame() override;
    // No more frames than the display shows, a preview's at most 30 a second.
    uint32_t getFramePeriod() const override { return framePeriod(getRefreshRate(), _width); }
    void waitForInput(uint32_t microseconds) override { _inputWait.wait(microseconds); }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void apply(InputAction action);
    void coverMonitor();
    void captureFrame();

    PictureFrameWindowOwner& _owner;
    Stage _stage;
    InputState _input;
    InputWait _inputWait;
    bool _timerStarted = false;
    std::unique_ptr<FrameCapture> _capture;
    int _frames = 0;
    unsigned _firstFrame = 0;
};

} // namespace kw::wv
