#include "win32/MonitorCovers.h"

#include "win32/GLWindow.h"
#include "win32/MonitorStage.h"

namespace kw::wv {

namespace {

// Keys, buttons and moves go to the picture frame window, moves in its client coordinates, so that one set of
// rules (and one mouse origin) decides when the screensaver ends.
LRESULT CALLBACK coverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND target = reinterpret_cast<HWND>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!target) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_SETCURSOR:
        return 0;
    case WM_MOUSEMOVE: {
        POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        MapWindowPoints(window, target, &p, 1);
        return SendMessageA(target, message, wParam, MAKELPARAM(p.x, p.y));
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        return SendMessageA(target, message, wParam, lParam);
    case WM_CLOSE:
        return SendMessageA(target, message, wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// A window that comes above the screensaver's stays there a quarter of a second at most.
const unsigned KeepOnTopPeriod = 250;

// Into the top-most band without moving, sizing, redrawing or activating the window.
void keepTopMost(HWND window) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOSENDCHANGING | SWP_NOACTIVATE);
}

BOOL CALLBACK collectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) {
    if (!(rect->left <= 0 && 0 < rect->right && rect->top <= 0 && 0 < rect->bottom)) {
        reinterpret_cast<std::vector<RECT>*>(data)->push_back(*rect);
    }
    return TRUE;
}

} // namespace

MonitorCovers::MonitorCovers(HWND pictureFrameWindow, const Camera* camera, const String& libraryFolder,
                             SkinningPasses passes)
    : _pictureFrameWindow(pictureFrameWindow) {
    std::vector<RECT> others;
    EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&others));
    // The picture frame window has registered the class: black background, arrow cursor.
    for (const RECT& r : others) {
        HWND cover = nullptr;
        if (camera) {
            _stages.emplace_back(new MonitorStage(r, *camera, libraryFolder, passes));
            cover = _stages.back()->getWindow();
        } else {
            cover = CreateWindowExA(WS_EX_TOPMOST, GLWindow::ClassName, "Wavorelle", WS_POPUP, r.left, r.top,
                                    r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr),
                                    nullptr);
        }
        if (!cover) continue;
        // Each cover knows the window its input goes to.
        SetWindowLongPtrA(cover, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pictureFrameWindow));
        SetWindowLongPtrA(cover, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(coverWindowProc));
        ShowWindow(cover, SW_SHOWNORMAL);
        UpdateWindow(cover);
        _windows.push_back(cover);
    }
    // A GL window takes the focus when it is made; the keys belong to the picture frame window.
    SetFocus(pictureFrameWindow);
}

MonitorCovers::~MonitorCovers() {
    // A stage's window goes with the stage, after its context.
    if (!_stages.empty()) return;
    for (HWND cover : _windows) DestroyWindow(cover);
}

void MonitorCovers::keepOnTop(unsigned now) {
    if (_kept && now - _lastKept < KeepOnTopPeriod) return;
    _kept = true;
    _lastKept = now;
    keepTopMost(_pictureFrameWindow);
    for (HWND cover : _windows) keepTopMost(cover);
}

} // namespace kw::wv
