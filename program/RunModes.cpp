/*
 * Sets up and runs the screensaver, preview, installation and password modes on the shared
 * AppState. A mode that draws makes the picture frame window, ties a selector, a scheduler and a
 * FrameLoop to it by reference, and repeats passes until app.quit is set. The screensaver adds one
 * such set for each stage of the covers and drives all the loops on one thread. Each GL window has
 * its own context, so the matching one must be current when a figure is loaded or unloaded, at
 * teardown too.
 */
#include "program/RunModes.h"

#include "foundation/Clock.h"
#include "library/PictureFrameLibrary.h"
#include "library/Settings.h"
#include "program/AppState.h"
#include "scene/FrameLoop.h"
#include "scene/MonitorChooser.h"
#include "scene/Schedulers.h"
#include "win32/MessagePump.h"
#include "win32/MonitorCovers.h"
#include "win32/MonitorStage.h"

#include <memory>
#include <vector>

namespace kw::wv {

namespace {

// The screensaver's window and the monitor covers stay above every other window while it runs.
class ScreensaverSurface : public FrameSurface {
public:
    ScreensaverSurface(PictureFrameWindow& window, MonitorCovers& covers) : _window(window), _covers(covers) {}
    void handleInput() override {
        // Runs on each pass over the input, before a frame as well as after a wait, so the covers
        // are tended even while no frame is due.
        _covers.keepOnTop(Clock::getTickCount());
        _window.handleInput();
    }
    void beginFrame() override { _window.beginFrame(); }
    SurfaceSize getSize() const override { return _window.getSize(); }
    void presentFrame() override { _window.presentFrame(); }
    uint32_t getFramePeriod() const override { return _window.getFramePeriod(); }
    void waitForInput(uint32_t microseconds) override { _window.waitForInput(microseconds); }

private:
    PictureFrameWindow& _window;
    MonitorCovers& _covers;
};

// A schedule may load a picture frame, whose figure's textures belong to the context of the window that shows it,
// whichever window drew last.
class ScheduleInContext : public FrameSchedule {
public:
    ScheduleInContext(GLWindow& window, FrameSchedule& schedule) : _window(window), _schedule(schedule) {}
    void advance(uint32_t ticks) override {
        // FrameLoop calls advance before the surface's beginFrame, so after another monitor's
        // frame the wrong context would still be current here.
        _window.makeCurrent();
        _schedule.advance(ticks);
    }
    int getFadeAlpha() override { return _schedule.getFadeAlpha(); }

private:
    GLWindow& _window;
    FrameSchedule& _schedule;
};

// A monitor beside the primary one that dances: its picture frame, play times and fades, and its frame loop.
struct MonitorRun {
    // Members take references to earlier ones, so the declaration order below is also the order of
    // construction they need, and a run must stay where it was built.
    MonitorRun(MonitorStage& window, Library& library, const std::vector<const PictureFrameChooser*>& monitors)
        : window(window), chooser(library, window.getStage(), monitors), scheduler(chooser),
          schedule(window, scheduler), loop(window.getStage(), window, library, &schedule, true) {}
    // The chooser unloads its figure with the window's context current.
    ~MonitorRun() { window.makeCurrent(); }

    MonitorStage& window;
    MonitorChooser chooser;
    ScreensaverScheduler scheduler;
    ScheduleInContext schedule;
    FrameLoop loop;
};

} // namespace

PictureFrameWindow& createPictureFrameWindow(AppState& app, void* parent, int width, int height,
                                             const Camera& camera) {
    // The new window is built before reset lets go of an earlier one; a reference returned by an
    // earlier call must not be used after this.
    app.pictureFrameWindow.reset(new PictureFrameWindow(static_cast<HWND>(parent), width, height, camera,
                                                        app.library.workingDirectory, app.skinning, app));
    return *app.pictureFrameWindow;
}

RunOutcome runScreensaverMode(AppState& app) {
    BOOL previous = FALSE;
    // Paired with the FALSE call after the loop; a way out between the two would leave Windows
    // believing that a screensaver still runs.
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0);
    PictureFrameWindow& window = createPictureFrameWindow(app, app.parentWindow, GetSystemMetrics(SM_CXSCREEN),
                                                          GetSystemMetrics(SM_CYSCREEN), screensaverCamera);
    MonitorCovers covers(window.getWindow(), app.library.allMonitors ? &screensaverCamera : nullptr,
                         app.library.workingDirectory, app.skinning);
    // Set before the queued messages are dispatched, so that their handlers already see it.
    app.screensaverRunning = true;
    dispatchQueuedMessages();
    SetCursor(nullptr);

    PictureFrameSelector selector(app.library, window.getStage(), false);
    ScreensaverScheduler scheduler(selector);
    ScheduleInContext schedule(window, scheduler);
    ScreensaverSurface surface(window, covers);
    FrameLoop loop(window.getStage(), surface, app.library, &schedule, true);
    std::vector<const PictureFrameChooser*> monitors{&selector};
    selector.setMonitors(&monitors);
    std::vector<std::unique_ptr<MonitorRun>> others;
    for (const auto& stage : covers.getStages()) {
        // A chooser joins the list only once its run is built. The unique_ptr keeps each run at a
        // fixed address while the vector grows, which the pointers in monitors and loops rely on.
        others.emplace_back(new MonitorRun(*stage, app.library, monitors));
        monitors.push_back(&others.back()->chooser);
    }
    // Each monitor keeps its own pace, by its loop's own clock: a swap that waited for the display's refresh would
    // hold up the other monitors' frames. The waits of one loop run the input of all.
    if (!others.empty()) window.leaveSwapsUnpaced();
    // The primary loop comes first because runFrames waits through the first loop's surface, and
    // that surface also tends the covers.
    std::vector<FrameLoop*> loops{&loop};
    for (const auto& other : others) loops.push_back(&other->loop);
    while (!app.quit) runFrames(loops.data(), loops.size());
    // Each run leaves its own context current as it goes, so the primary one is restored
    // afterwards, before selector is destroyed at the return.
    others.clear();
    window.makeCurrent();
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
    // Changed before the call, so that code asking for the mode during configuration finds
    // Configure.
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
    // Goes to the loop without ScheduleInContext, as this mode makes no second window whose
    // context could be current instead.
    PreviewScheduler scheduler(selector);
    scheduler.start(Clock::getTickCount());
    FrameLoop loop(window.getStage(), window, app.library, &scheduler, false);
    while (!app.quit) loop.runFrame();
    return RunOutcome();
}

} // namespace kw::wv
