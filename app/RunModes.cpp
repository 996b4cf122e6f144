/*
 * Runs the screensaver and the preview, each as a loop that advances a scheduler, dispatches
 * messages and draws a frame until quit is set in the application record. Both create their window
 * through one helper that stores it in that record, where selection code can reach it. The loops
 * leave the window alive on return; destroyPictureFrameWindow deletes it later, during shutdown.
 */
#include "app/RunModes.h"

#include "app/AppState.h"
#include "app/MessagePump.h"
#include "app/MonitorCovers.h"
#include "app/ScreensaverExit.h"
#include "app/Settings.h"
#include "app/Win32Services.h"
#include "figure/DeformableMesh.h"
#include "foundation/Clock.h"
#include "foundation/Platform.h"
#include "render/PictureFrameWindow.h"
#include "render/Schedulers.h"

namespace kw::wv {

namespace {

PictureFrameWindow* createPictureFrameWindow(HWND parent, int width, int height) {
    AppState& app = AppState::get();
    PictureFrameWindow* window = new PictureFrameWindow(app.instanceHandle, parent, 0, 0, width, height);
    window->setName(String("pictureFrameWindow"));
    // The record now owns the window; the returned pointer is for the running mode's use only.
    app.pictureFrameWindow = window;
    return window;
}

void showFrame(PictureFrameWindow& window, int fadeAlpha) {
    AppState& app = AppState::get();
    // The alpha goes to the record and to the meshes before display(), so both hold this frame's
    // value while it is drawn.
    app.fadeAlpha = fadeAlpha;
    DeformableMesh::setFadeAlpha(fadeAlpha);
    window.display();
    // Nothing to show: the loop need not spin.
    if (app.instanceList.getCount() == 0) platform::sleep(20);
}

} // namespace

int runScreensaverMode() {
    AppState& app = AppState::get();
    BOOL previous = FALSE;
    // Tells Windows that a screensaver is running; the matching call after the loop must withdraw
    // this.
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0);
    PictureFrameWindow* window =
        createPictureFrameWindow(app.parentWindow, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    MonitorCovers covers(window->getWindow());
    // Set before the first dispatch, so message handlers already see the flag.
    app.screensaverRunning = true;
    dispatchQueuedMessages();
    SetCursor(nullptr);

    PictureFrameSelector selector(app, *window, false);
    ScreensaverScheduler scheduler(selector);
    while (!app.quit) {
        const float t = Clock::getSeconds();
        // Repeated on each pass because other windows can come to the front while the screensaver
        // runs.
        keepTopMost(window->getWindow());
        covers.keepOnTop();
        scheduler.step(t);
        dispatchQueuedMessages();
        // Follows scheduler.step, so the frame uses the alpha of this pass. A quit set during
        // dispatch still lets this last frame be drawn.
        showFrame(*window, scheduler.getFadeAlpha());
    }
    saveSettings(app, Win32Services::get());
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0);
    return 0;
}

// No value is returned because changePassword ends the process.
int runChangePasswordMode() { changePassword(AppState::get().parentWindow); }

void destroyPictureFrameWindow() {
    AppState& app = AppState::get();
    // Deleting null is harmless, so a run that created no window may call this too. Clearing the
    // pointer makes selectPictureFrame ignore later requests.
    delete app.pictureFrameWindow;
    app.pictureFrameWindow = nullptr;
}

int runPreviewMode() {
    AppState& app = AppState::get();
    RECT area = {};
    // The window fills the parent's client area, whose left and top are 0, so its size equals
    // right and bottom.
    GetClientRect(app.parentWindow, &area);
    PictureFrameWindow* window =
        createPictureFrameWindow(app.parentWindow, area.right - area.left, area.bottom - area.top);
    app.screensaverRunning = false;

    // True makes the figures play their preview clip, where the screensaver passes false.
    PictureFrameSelector selector(app, *window, true);
    PreviewScheduler scheduler(selector);
    scheduler.start();
    while (!app.quit) {
        scheduler.step();
        dispatchQueuedMessages();
        showFrame(*window, 255);
    }
    return 0;
}

} // namespace kw::wv
