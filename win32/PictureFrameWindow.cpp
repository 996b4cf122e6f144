/*
 * Draws one stage in a GL window and turns the window's messages into decisions about input. The
 * constructor puts its own procedure into the window the base class made and stores the object in
 * the window's user data, through which windowProc finds its way to onMessage. Keys, buttons,
 * moves and a one-second timer become an InputEvent; screensaverInput judges it, and apply either
 * changes the cursor or passes the action to the owner. The destructor hands the window over to
 * closingWindowProc, which knows just the owner.
 */
#include "win32/PictureFrameWindow.h"

#include "foundation/Clock.h"
#include "foundation/Util.h"

namespace kw::wv {

namespace {

const UINT_PTR CursorTimer = 1;
const UINT CursorTimerPeriod = 1000;

LRESULT CALLBACK closingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* owner = reinterpret_cast<PictureFrameWindowOwner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_DESTROY && owner) {
        owner->onWindowClosed(window);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

PictureFrameWindow::PictureFrameWindow(HWND parent, int width, int height, const Camera& camera,
                                       const String& libraryFolder, SkinningPasses passes,
                                       PictureFrameWindowOwner& owner)
    : GLFrameSurface(parent, 0, 0, width, height, camera, libraryFolder, passes), _owner(owner) {
    setName(String("pictureFrameWindow"));
    SetWindowLongPtrA(_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc));
    SetWindowLongPtrA(_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
#ifdef ZT_FRAME_CAPTURE
    _capture.reset(new FrameCapture());
#endif
}

PictureFrameWindow::~PictureFrameWindow() {
#ifdef ZT_FRAME_CAPTURE
    // The frame-rate harness reads this line.
    const unsigned elapsed = Clock::getTickCount() - _firstFrame;
    Util::printf("PictureFrameWindow: %d frames in %u ms, swap interval %s\n", _frames, elapsed,
                 hasSwapInterval() ? "on" : "off");
#endif
    // The stage goes before the context and the window; the window's last messages (its destruction) reach only
    // the owner, which outlives it.
    SetWindowLongPtrA(_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(closingWindowProc));
    // The user data changes its type along with the procedure: windowProc reads a
    // PictureFrameWindow from it, closingWindowProc the owner, so the two settings belong
    // together.
    SetWindowLongPtrA(_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&_owner));
}

// Tests read the child window of the preview, which this Wine draws but does not show, through a copy of the
// frame (scene/FrameCapture). Only the test build of the program has it.
void PictureFrameWindow::presentFrame() {
    if (_capture) _capture->captureBackBuffer(_width, _height);
    GLFrameSurface::presentFrame();
    if (_capture) _capture->frameShown();
}

// A pop-up covers its monitor, also after the monitor's resolution changed; the size it gets reaches the stage
// through WM_SIZE.
void PictureFrameWindow::coverMonitor() {
    // A child window, as in the preview, keeps the place its parent gave it.
    if (GetParent(_window) != nullptr) return;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(_window, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(_window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void PictureFrameWindow::apply(InputAction action) {
    switch (action) {
    case InputAction::None:
        return;
    case InputAction::HideCursor:
        SetCursor(nullptr);
        return;
    case InputAction::ShowCursorAndExit:
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        break;
    default:
        break;
    }
    // None and HideCursor have returned above, so the owner gets ShowCursorAndExit, with the arrow
    // already back, and whatever other actions the rules know.
    _owner.onInputAction(action, _window);
}

LRESULT PictureFrameWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The flag matters: setting a timer of the same id again restarts its period, so messages less
    // than a second apart would keep it from firing.
    if (!_timerStarted) {
        SetTimer(_window, CursorTimer, CursorTimerPeriod, nullptr);
        _timerStarted = true;
    }
    InputEvent event{InputEvent::Kind::Timer};
    switch (message) {
    case WM_DESTROY:
        _owner.onWindowClosed(_window);
        PostQuitMessage(0);
        return 0;
    // Not passed on to DefWindowProcA, which would destroy the window at once; the owner decides
    // when it goes.
    case WM_CLOSE:
        _owner.onWindowClosed(_window);
        return 0;
    // DefWindowProcA would set the class cursor again as the mouse moves and undo the hiding done
    // in apply.
    case WM_SETCURSOR:
        return 0;
    case WM_SIZE:
        // Minimizing reports a size of 0 by 0; the last usable size is kept instead.
        if (wParam != SIZE_MINIMIZED && LOWORD(lParam) > 0 && HIWORD(lParam) > 0) {
            _width = LOWORD(lParam);
            _height = HIWORD(lParam);
        }
        return 0;
    case WM_DISPLAYCHANGE:
        coverMonitor();
        return 0;
    case WM_KEYDOWN:
    // Alt combinations count as keys too, so Alt+F4 goes through the input rules instead of
    // becoming a close request in DefWindowProcA.
    case WM_SYSKEYDOWN:
        event.kind = InputEvent::Kind::Key;
        event.key = LOWORD(wParam);
        break;
    case WM_TIMER:
        break;
    case WM_MOUSEMOVE:
        event.kind = InputEvent::Kind::MouseMove;
        event.x = LOWORD(lParam);
        event.y = HIWORD(lParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        event.kind = InputEvent::Kind::MouseButton;
        break;
    default:
        return DefWindowProcA(_window, message, wParam, lParam);
    }
    apply(screensaverInput(event, _owner.getInputContext(), _input));
    return 0;
}

LRESULT CALLBACK PictureFrameWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<PictureFrameWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self) {
        Util::printf("pictureFrameWindowProc  got null window user data\n");
        Util::printf("message = %d\n", static_cast<int>(message));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return self->onMessage(message, wParam, lParam);
}

} // namespace kw::wv
