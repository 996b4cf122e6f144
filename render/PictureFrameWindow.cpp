/*
 * Draws the current picture frame scene with the help banner over it, and turns window messages
 * into exit requests. The constructor puts pictureFrameWindowProc in place of the window's
 * procedure, which hands keys, mouse moves and timer ticks to the helpers at the top. These share
 * the process-wide cursor and mouse state and read the run mode from AppState. Drawing goes
 * separately through render, which updates the scene to the clock's time, draws it, adds the
 * banner and then offers the frame for capture.
 */
#include "render/PictureFrameWindow.h"

#include "app/AppState.h"
#include "app/Registry.h"
#include "app/ScreensaverExit.h"
#include "description/PictureFrameDescription.h"
#include "figure/PictureFrame.h"
#include "foundation/Clock.h"
#include "foundation/GL.h"
#include "foundation/Platform.h"
#include "foundation/Util.h"
#include "image/Image.h"
#include "image/JPEG.h"
#include "render/GLTexture.h"
#include "render/PictureFrameSet.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kw::wv {

namespace {

// Shared by every picture frame window of the process, as the banner and the cursor are one per screen.
int cursorCountdown = -1;
// The first move only sets the origin: Windows can send WM_MOUSEMOVE when a window appears under a
// resting pointer, and that must not end the screensaver.
bool firstMouseMove = true;
unsigned short mouseOriginX = 0;
unsigned short mouseOriginY = 0;
// One timer serves the whole process; it is started by the first message that reaches a window
// with its user data set.
bool timerStarted = false;

bool inScreensaverMode() { return AppState::get().mode == RunMode::Screensaver; }

void onKeyDown(HWND window, WPARAM wParam) {
    AppState& app = AppState::get();
    // Virtual key codes of letters equal their capital ASCII codes, so the comparisons with 'C'
    // and 'E' hold with or without Shift.
    const unsigned key = LOWORD(wParam);
    if (inScreensaverMode()) {
        if (key == VK_F1) {
            app.showHelp = !app.showHelp;
            // Stored at once, so the choice does not depend on how the run ends.
            writeRegistryBool(HKEY_CURRENT_USER, String("Software\\Orbenta\\Zintaro"), String("showHelp"),
                              app.showHelp);
            return;
        }
        if (key == 'C' || key == 'E') {
            (key == 'C' ? app.relaunchConfigure : app.relaunchEmail) = true;
            // The relaunch flag is set before this call, so the exit already finds it.
            winMainExit(window);
            return;
        }
    }
    // Reached by the remaining keys in screensaver mode and by every key in the other modes, where
    // only screensaverRunning decides.
    if (app.screensaverRunning) winMainExit(window);
}

void onTimer() {
    if (!inScreensaverMode()) return;
    // A move sets the countdown to 5. Five ticks of the one-second timer bring it to 0 and the
    // sixth hides the cursor, so that happens five to six seconds after the last move. At -1
    // nothing is pending.
    if (cursorCountdown == 0) {
        SetCursor(nullptr);
        cursorCountdown = -1;
    } else if (cursorCountdown > 0) {
        --cursorCountdown;
    }
}

void onMouseMove(HWND window, LPARAM lParam) {
    const unsigned short x = LOWORD(lParam), y = HIWORD(lParam);
    cursorCountdown = 5;
    if (firstMouseMove) {
        mouseOriginX = x;
        mouseOriginY = y;
        firstMouseMove = false;
    }
    if (!inScreensaverMode()) return;
    // Measured from the first position, not the previous one, so a slow drift adds up. The limit
    // is 50 pixels, squared to spare the root: 30 across and 40 down give exactly 2500 and the run
    // goes on, 31 and 40 give 2561 and end it.
    const int dx = int(mouseOriginX) - x, dy = int(mouseOriginY) - y;
    if (dx * dx + dy * dy > 2500) {
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        winMainExit(window);
    }
}

} // namespace

PictureFrameWindow::PictureFrameWindow(HINSTANCE /*instance*/, HWND parent, int x, int y, int width, int height)
    : GLWindow(parent, x, y, width, height), _scene(nullptr), _helpBanner(nullptr), _lastTime(-200000.0f) {
    _scene = new PictureFrameSet(static_cast<float>(width) / static_cast<float>(height));
    // Until the next line stores the user data, the new procedure passes messages on to
    // DefWindowProcA.
    SetWindowLongPtrA(_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pictureFrameWindowProc));
    SetWindowLongPtrA(_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Without the image _helpBanner stays null, and render leaves the banner out.
    if (Image* image = JPEG::load("helpBanner.jpg")) {
        _helpBanner = new GLTexture(*image, "help");
        delete image;
    }
}

PictureFrameWindow::~PictureFrameWindow() {
#ifdef ZT_FRAME_CAPTURE
    // The frame-rate harness reads this line.
    const unsigned elapsed = Clock::getTickCount() - _firstFrame;
    Util::printf("PictureFrameWindow: %d frames in %u ms, swap interval %s\n", _frames, elapsed,
                 hasSwapInterval() ? "on" : "off");
#endif
    // Deleted here, before the GLWindow base is destroyed.
    delete _scene;
    delete _helpBanner;
}

void PictureFrameWindow::resetScene() {
    delete _scene;
    // The new set has not received an earlier setCamera, so a caller that needs its own camera
    // must set it again. The casts keep the fraction: 640 by 480 gives 1.33, not 1.
    _scene = new PictureFrameSet(static_cast<float>(_width) / static_cast<float>(_height));
}

void PictureFrameWindow::addPictureFrame(PictureFrameDescription* description) {
    if (_scene) _scene->add(description);
}

void PictureFrameWindow::setCamera(float angle, float distance, float eyeHeight, float targetHeight) {
    if (_scene) _scene->setCamera(angle, distance, eyeHeight, targetHeight);
}

bool PictureFrameWindow::render() {
    const float t = Clock::getSeconds();
    float dt = t - _lastTime;
    // Caps the banner's time step after a pause, and on the first frame, where _lastTime is still
    // -200000.
    if (dt > 0.1f) dt = 0.1f;
    _lastTime = t;
    if (!_scene) {
        platform::sleep(20);
        return false;
    }
    _scene->update(t);
    _scene->render();
    const AppState& app = AppState::get();
    // Drawn after the scene so that it lies on top.
    if (app.showHelp && _helpBanner && app.mode == RunMode::Screensaver) _banner.draw(_helpBanner->getId(), dt);
    captureFrame();
    return true;
}

// Tests read the child window of the preview, which this Wine draws but does not show, through a copy of the
// frame: ZINTARO_FRAME_CAPTURE names a PPM file that gets the back buffer about once a second. Only the test
// build of the program has it.
void PictureFrameWindow::captureFrame() {
#ifdef ZT_FRAME_CAPTURE
    const unsigned now = Clock::getTickCount();
    if (_frames++ == 0) _firstFrame = now;
    static const char* path = std::getenv("ZINTARO_FRAME_CAPTURE");
    if (!path || (_lastCapture != 0 && now - _lastCapture < 1000)) return;
    _lastCapture = now;
    std::vector<unsigned char> rgb(static_cast<size_t>(_width) * _height * 3);
    // Rows are stored without padding: at the default alignment of 4, a width of 101 would take
    // 304 bytes a row instead of 303 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, _width, _height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // Written beside the target and renamed over it, so that a reader never sees half a frame.
    std::string partial = std::string(path) + ".part";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", _width, _height);
    // OpenGL delivers the bottom row first and PPM wants the top one first, hence the backward
    // loop.
    for (int y = _height - 1; y >= 0; --y) std::fwrite(&rgb[static_cast<size_t>(y) * _width * 3], 1, _width * 3, file);
    std::fclose(file);
    MoveFileExA(partial.c_str(), path, MOVEFILE_REPLACE_EXISTING);
#endif
}

LRESULT CALLBACK pictureFrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!GetWindowLongPtrA(window, GWLP_USERDATA)) {
        Util::printf("pictureFrameWindowProc  got null window user data\n");
        Util::printf("message = %d\n", static_cast<int>(message));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (!timerStarted) {
        SetTimer(window, 1, 1000, nullptr);
        timerStarted = true;
    }
    switch (message) {
    case WM_DESTROY:
        winMainExit(window);
        PostQuitMessage(0);
        return 0;
    // Not passed on to DefWindowProcA, which would destroy the window on the spot.
    case WM_CLOSE:
        winMainExit(window);
        return 0;
    // DefWindowProcA would put the class cursor back here and undo SetCursor(nullptr).
    case WM_SETCURSOR:
        return 0;
    case WM_KEYDOWN:
    // Alt combinations end here as ordinary keys, so DefWindowProcA does not turn Alt+F4 into a
    // close command.
    case WM_SYSKEYDOWN:
        onKeyDown(window, wParam);
        return 0;
    case WM_TIMER:
        onTimer();
        return 0;
    case WM_MOUSEMOVE:
        onMouseMove(window, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (AppState::get().screensaverRunning) winMainExit(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void setMaterialTexture(PictureFrameDescription* description, const String& material, const String& textureName) {
    description->setMaterialTexture(material, textureName);
}

void setMaterialImage(PictureFrameDescription* description, const String& material, const String& textureName,
                      Image* image) {
    // With no figure loaded nothing happens, and image is left untouched.
    if (PictureFrame* figure = description->getPictureFrame()) figure->setMaterialImage(material, textureName, image);
}

} // namespace kw::wv
