// zintaro: the screensaver as an XScreenSaver module, and the installer of a received picture frame archive
// (--install). It plays the user's library through the program's one frame loop, with the screensaver's
// selection, fades, play times and help banner, until SIGTERM (the daemon's way to end it) or, in a window of its
// own, a key, a click or the window's closing.
#include "foundation/Clock.h"
#include "foundation/Util.h"
#include "library/PictureFrameLibrary.h"
#include "library/Settings.h"
#include "linux/LinuxLibrary.h"
#include "linux/LinuxPlaces.h"
#include "linux/LinuxServices.h"
#include "linux/ModuleOptions.h"
#include "linux/ModuleWindow.h"
#include "scene/FrameLoop.h"
#include "scene/InputResponse.h"
#include "scene/PictureFrameSelection.h"
#include "scene/Schedulers.h"
#include "scene/Stage.h"
#ifdef ZT_FRAME_CAPTURE
#include "scene/FrameCapture.h"
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace kw;
using namespace kw::wv;

namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t endRequested = 0;

void onEndSignal(int) { endRequested = 1; }

void catchEndSignals() {
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

String programFile(const char* argv0) {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return String(error ? argv0 : self.string().c_str());
}

// The figures' files are named relative to the library's folder, which the run enters once it is read.
bool openLibrary(Library& library, const LinuxPlaces& places, SystemServices& system) {
    openUserLibrary(library, places, system, "zintaro");
    std::vector<FileServices::FolderEntry> entries;
    if (!system.listFolder(places.libraryFolder, entries)) {
        std::fprintf(stderr, "zintaro: couldn't open %s\n", places.libraryFolder.getText());
        return false;
    }
    return true;
}

#ifdef ZT_FRAME_CAPTURE
// The test build (zintaro-capture): the window's frames on the test clock, copied to files.
class CaptureSurface : public FrameSurface {
public:
    CaptureSurface(ModuleWindow& window) : _window(window) {}
    void handleInput() override { _window.handleInput(); }
    void beginFrame() override { _window.beginFrame(); }
    SurfaceSize getSize() const override { return _window.getSize(); }
    void presentFrame() override {
        _capture.captureBackBuffer(_window.getWidth(), _window.getHeight());
        _window.presentFrame();
        _capture.frameShown();
    }

private:
    ModuleWindow& _window;
    FrameCapture _capture;
};
#endif

int runInstall(Library& library, const String& archive, SystemServices& services) {
    return runInstallation(library, archive, services) == InstallResult::Installed ? 0 : 1;
}

int runModule(Library& library, const ModuleOptions& options, SystemServices& services) {
    bool quit = false;
    ModuleWindow window(options, [&](InputAction action) {
        // There is no configuration tool or email dialog here to leave for: whatever follows, the run ends.
        quit = quit || respondToInput(action, library, services).has_value();
    });
    if (!window.isReady()) {
        std::fprintf(stderr, "zintaro: no window with OpenGL to draw into (ZINTARO_VERBOSE=1 tells why)\n");
        return 1;
    }
    // The processor is asked once which copy of the figures' frame passes it runs best.
    Stage stage(static_cast<float>(window.getWidth()) / static_cast<float>(window.getHeight()), screensaverCamera,
                library.workingDirectory, SkinningPasses::fastest());
    // The banner offers only what works where it is shown: in the daemon's window the keys are the daemon's.
    const char* banner = window.isDaemonWindow() ? "helpBannerDaemon.jpg" : "helpBannerWindow.jpg";
    if (!stage.loadHelpBanner(banner)) stage.loadHelpBanner("helpBanner.jpg");
#ifdef ZT_FRAME_CAPTURE
    CaptureSurface surface(window);
#else
    FrameSurface& surface = window;
#endif
    PictureFrameSelector selector(library, stage, false);
    ScreensaverScheduler scheduler(selector);
    FrameLoop loop(stage, surface, library, &scheduler, true);
    while (!quit && !endRequested && !window.isClosed()) loop.runFrame();
    saveSettings(library, services);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The diagnostics are for developers; the daemon would keep every line in the session's log.
    if (std::getenv("ZINTARO_VERBOSE") == nullptr) setenv("DISABLE_PRINTF", "1", 0);
    catchEndSignals();
    ModuleOptions options;
    String error;
    if (!readModuleOptions(argc, argv, std::getenv("XSCREENSAVER_WINDOW"), options, error)) {
        std::fprintf(stderr, "zintaro: %s\n%s", error.getText(), ModuleUsage);
        return 1;
    }
    if (options.help) {
        std::fputs(ModuleUsage, stdout);
        return 0;
    }
    // -display goes where every X connection of the run (the window, the dialogs) looks.
    if (options.display.getLength() > 0) setenv("DISPLAY", options.display.getText(), 1);
    LinuxPlaces places;
    if (!findPlaces(programFile(argv[0]), places, error)) {
        std::fprintf(stderr, "zintaro: %s\n", error.getText());
        return 1;
    }
    // The archive's name is the caller's, relative to where they are.
    std::error_code ignored;
    const String archive(fs::absolute(options.archiveFile.getText(), ignored).string().c_str());
    Util::seedRandom(Clock::getTickCount());
    LinuxServices services(places.settingsFile, std::getenv("DISPLAY") != nullptr, places.guideFile);
    Library library;
    if (!openLibrary(library, places, services)) return 1;
    loadSettings(library, services);
    const int status = options.install ? runInstall(library, archive, services) : runModule(library, options, services);
    releasePictureFrames(library);
    return status;
}
