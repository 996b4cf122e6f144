/*
 * Runs the program from the parsed command line to its exit code. runProgram prepares the
 * directory, loads the library and then the settings, lets runMode block until the chosen mode
 * ends, and finishes in shutDown. The modes communicate with shutDown through flags in the
 * application record, which ask for a relaunch or a web page after the window is gone. A password
 * change and an installation with a missing class bypass shutDown.
 */
#include "app/Program.h"

#include "app/AppState.h"
#include "app/MessagePump.h"
#include "app/PictureFrameLibrary.h"
#include "app/Registry.h"
#include "app/RunModes.h"
#include "app/ScreensaverRegistration.h"
#include "app/Settings.h"
#include "app/Win32Services.h"
#include "foundation/Util.h"

#include <windows.h>

namespace kw::wv {

namespace {

// A secure desktop (the logon screensaver) must not be left for the configuration tool or a web page.
bool isDesktopSecure() {
    // A value that cannot be read counts as not secure.
    String secure;
    return readRegistryString(HKEY_CURRENT_USER, String("Control Panel\\Desktop"), String("ScreenSaverIsSecure"),
                              secure) &&
           secure == "1";
}

// Starts another copy of the program of the Windows directory and waits until it ends.
void relaunch(const AppState& app, const char* option) {
    // The quotes keep a Windows directory containing blanks in one piece. The directory must
    // already have been filled in by prepareWorkingDirectory.
    String commandLine;
    commandLine.format("\"%s\\Zintaro.scr\" %s", app.windowsDirectory, option);
    // CreateProcess takes its command line as a writable buffer, hence the copy out of the String;
    // a line that does not fit starts nothing.
    char buffer[4096];
    if (!commandLine.copyTo(buffer, sizeof buffer)) {
        return;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, buffer, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    // Both handles belong to this process and must be closed, although only the process handle was
    // needed for waiting.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// False when the process is to end at once, without the shutdown.
bool runMode(AppState& app) {
    switch (app.mode) {
    case RunMode::InstallArchive:
        switch (runInstallation(app, app.archiveFile, Win32Services::get())) {
        case InstallResult::ClassMissing:
            return false;
        case InstallResult::NotInstalled:
            return true;
        case InstallResult::Installed:
            // The mode changes before the tool starts, so code that consults it there sees a
            // configuration run instead of an installation.
            app.mode = RunMode::Configure;
            runConfigurationMode();
            return true;
        }
        return true;
    case RunMode::Configure:
        runConfigurationMode();
        return true;
    case RunMode::Screensaver:
        runScreensaverMode();
        return true;
    case RunMode::Preview:
        runPreviewMode();
        return true;
    // runProgram handles this mode before getting here; the case completes the switch.
    case RunMode::ChangePassword:
        return true;
    }
    return true;
}

int shutDown(AppState& app) {
    destroyPictureFrameWindow();
    releasePictureFrames(app);
    // Read once, ahead of both the relaunch and the web page, since a secure desktop rules out
    // either.
    bool secure = isDesktopSecure();
    dispatchQueuedMessages();
    if (!secure) {
        if (app.relaunchEmail || app.relaunchConfigure) {
            // Email wins when both flags are set. This path returns after the other copy has
            // ended, skipping the web page and the registration below.
            relaunch(app, app.relaunchEmail ? "-e" : "-c");
            return 0;
        }
        if (app.openUrlAtExit) {
            Win32Services::get().openInBrowser(app.exitUrl);
        }
    }
    registerAsScreensaver();
    Util::printf("winMain exit\n");
    return 0;
}

} // namespace

void prepareWorkingDirectory() {
    AppState& app = AppState::get();
    GetWindowsDirectoryA(app.windowsDirectory, sizeof app.windowsDirectory);
    app.workingDirectory.setText(app.windowsDirectory);
    app.workingDirectory.append(String("\\Orbenta\\pictureFrames"));
    Util::printf("__workingDirectory = \"%s\"\n", app.workingDirectory.getText());
    SetCurrentDirectoryA(app.workingDirectory.getText()); // a missing directory simply leaves the library empty
}

int runProgram() {
    AppState& app = AppState::get();
    // Comes before any loading because the password dialog needs just the parent window; this call
    // does not return.
    if (app.mode == RunMode::ChangePassword) {
        return runChangePasswordMode();
    }
    prepareWorkingDirectory();
    loadPictureFrames(app);
    // Must follow the library, because play frequency and play time are attached to loaded picture
    // frames by name.
    loadSettings(app, Win32Services::get());
    if (!runMode(app)) {
        return 0;
    }
    return shutDown(app);
}

} // namespace kw::wv
