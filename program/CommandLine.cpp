/*
 * Copies a parsed command line into the run's state and settles which window the run belongs to,
 * rejecting a handle that names no existing window.
 */
#include "program/CommandLine.h"

#include "program/AppState.h"
#include "library/CommandLineText.h"
#include "foundation/Util.h"

namespace kw::wv {

bool parseCommandLine(AppState& app, const char* text) {
    app.parentWindow = nullptr;
    CommandLineRequest request;
    if (!parseCommandLineText(text, request)) {
        return false;
    }
    app.mode = request.mode;
    app.startEmail = request.startEmail;
    // An installation returns before any window is looked at, so parentWindow stays null.
    if (request.mode == RunMode::InstallArchive) {
        app.archiveFile = request.archiveFile;
        return true;
    }
    if (request.hasWindow) {
        app.parentWindow = reinterpret_cast<HWND>(static_cast<LONG_PTR>(request.window));
    } else if (request.mode == RunMode::Configure && request.hasSwitch) {
        // A configure switch without a handle takes the window in the foreground as the parent.
        app.parentWindow = GetForegroundWindow();
    }
    if (app.parentWindow != nullptr && !IsWindow(app.parentWindow)) {
        int handle = static_cast<int>(reinterpret_cast<LONG_PTR>(app.parentWindow));
        Util::printf("Window %d(0x%08x) does not exist\n", handle, static_cast<unsigned>(handle));
        Util::printf("Invalid command line\n");
        return false;
    }
    return true;
}

} // namespace kw::wv
