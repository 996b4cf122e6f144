// The one drawing surface of every run mode: a GL window holding the stage of the current picture frame, whose
// window procedure turns input into the screensaver's rules and hands what they ask for to the window's owner.
#pragma once

#include "scene/FrameCapture.h"
#include "scene/ScreensaverInput.h"
#include "win32/GLFrameSurface.h"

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

class PictureFrameWindow : public GLFrameSurface {
public:
    // The figures and the help banner ("helpBanner.jpg") are read in the library's folder.
    PictureFrameWindow(HWND parent, int width, int height, const Camera& camera, const String& libraryFolder,
                       SkinningPasses passes, PictureFrameWindowOwner& owner);
    ~PictureFrameWindow() override;

    // The frame presented and, in the test build, copied out.
    void presentFrame() override;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void apply(InputAction action);
    void coverMonitor();

    PictureFrameWindowOwner& _owner;
    InputState _input;
    bool _timerStarted = false;
    std::unique_ptr<FrameCapture> _capture;
};

} // namespace kw::wv
