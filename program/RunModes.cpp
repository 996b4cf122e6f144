#include "program/RunModes.h"

#include "foundation/Clock.h"
#include "library/PictureFrameLibrary.h"
#include "library/Settings.h"
#include "program/AppState.h"
#include "scene/FrameLoop.h"
#include "scene/Schedulers.h"
#include "win32/MessagePump.h"
#include "win32/MonitorCovers.h"

namespace kw::wv {

namespace {

// The screensaver's window and the monitor covers stay above every other window while it runs.
class ScreensaverSurface : public FrameSurface {
public:
    ScreensaverSurface(PictureFrameWindow& window, MonitorCovers& covers) : _window(window), _covers(covers) {}
    void handleInput() override {
        _covers.keepOnTop(Clock::getTickCount());
        _window.handleInput();
    }
    void beginFrame() override { _window.beginFrame(); }
    void presentFrame() override { _window.presentFrame(); }
    uint32_t getFramePeriod() const override { return _window.getFramePeriod(); }
    void waitForInput(uint32_t microseconds) override { _window.waitForInput(microseconds); }

private:
    PictureFrameWindow& _window;
    MonitorCovers& _covers;
};

} // namespace

PictureFrameWindow& createPictureFrameWindow(AppState& app, void* parent, int width, int height,
                                             const Camera& camera) {
    app.pictureFrameWindow.reset(new PictureFrameWindow(static_cast<HWND>(parent), width, height, camera, app));
    return *app.pictureFrameWindow;
}

RunOutcome runScreensaverMode(AppState& app) {
    BOOL previous = FALSE;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0);
    PictureFrameWindow& window = createPictureFrameWindow(app, app.parentWindow, GetSystemMetrics(SM_CXSCREEN),
                                                          GetSystemMetrics(SM_CYSCREEN), screensaverCamera);
    MonitorCovers covers(window.getWindow());
    app.screensaverRunning = true;
    dispatchQueuedMessages();
    SetCursor(nullptr);

    PictureFrameSelector selector(app.library, window.getStage(), false);
    ScreensaverScheduler scheduler(selector);
    ScreensaverSurface surface(window, covers);
    FrameLoop loop(window.getStage(), surface, app.library, &scheduler, true);
    while (!app.quit) loop.runFrame();
    saveSettings(app.library, app.services);
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0);
    RunOutcome outcome;
    outcome.next = app.askedByInput;
    return outcome;
}

void runChangePasswordMode(AppState& app) { changePassword(app.parentWindow); }

RunOutcome runInstallationMode(AppState& app) {
    switch (runInstallation(app.library, app.archiveFile, app.services)) {
    case InstallResult::ClassMissing: {
        RunOutcome outcome;
        outcome.next = RunOutcome::Next::EndNow;
        return outcome;
    }
    case InstallResult::NotInstalled:
        return RunOutcome();
    case InstallResult::Installed:
        break;
    }
    app.mode = RunMode::Configure;
    return runConfigurationMode(app);
}

RunOutcome runPreviewMode(AppState& app) {
    RECT area = {};
    GetClientRect(app.parentWindow, &area);
    PictureFrameWindow& window = createPictureFrameWindow(app, app.parentWindow, area.right - area.left,
                                                          area.bottom - area.top, screensaverCamera);
    app.screensaverRunning = false;

    PictureFrameSelector selector(app.library, window.getStage(), true);
    PreviewScheduler scheduler(selector);
    scheduler.start(Clock::getTickCount());
    FrameLoop loop(window.getStage(), window, app.library, &scheduler, false);
    while (!app.quit) loop.runFrame();
    return RunOutcome();
}

} // namespace kw::wv
