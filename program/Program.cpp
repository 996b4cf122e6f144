#include "program/Program.h"

#include "program/AppState.h"
#include "config_tool/ConfigurationDialog.h"
#include "library/LibraryFolder.h"
#include "library/PictureFrameLibrary.h"
#include "library/Settings.h"
#include "program/RunModes.h"
#include "win32/MessagePump.h"
#include "win32/Registry.h"
#include "win32/ScreensaverRegistration.h"
#include "win32/ShellFolders.h"
#include "foundation/Util.h"

#include <windows.h>

namespace kw::wv {

namespace {

// A secure desktop (the logon screensaver) must not be left for the configuration tool or a web page.
bool isDesktopSecure() {
    String secure;
    return readRegistryString(HKEY_CURRENT_USER, String("Control Panel\\Desktop"), String("ScreenSaverIsSecure"),
                              secure) &&
           secure == "1";
}

// Starts another copy of the program of the Windows directory and waits until it ends.
void relaunch(const AppState& app, const char* option) {
    String commandLine;
    commandLine.format("\"%s\\Zintaro.scr\" %s", app.windowsDirectory.getText(), option);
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
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// False when the process is to end at once, without the shutdown.
bool runMode(AppState& app) {
    switch (app.mode) {
    case RunMode::InstallArchive:
        switch (runInstallation(app.library, app.archiveFile, app.services)) {
        case InstallResult::ClassMissing:
            return false;
        case InstallResult::NotInstalled:
            return true;
        case InstallResult::Installed:
            app.mode = RunMode::Configure;
            runConfigurationMode(app);
            return true;
        }
        return true;
    case RunMode::Configure:
        runConfigurationMode(app);
        return true;
    case RunMode::Screensaver:
        runScreensaverMode(app);
        return true;
    case RunMode::Preview:
        runPreviewMode(app);
        return true;
    case RunMode::ChangePassword:
        return true;
    }
    return true;
}

int shutDown(AppState& app) {
    app.pictureFrameWindow.reset();
    app.selectionView = nullptr;
    app.configurationDialog.reset();
    releasePictureFrames(app.library);
    bool secure = isDesktopSecure();
    dispatchQueuedMessages();
    if (!secure) {
        if (app.relaunchEmail || app.relaunchConfigure) {
            relaunch(app, app.relaunchEmail ? "-e" : "-c");
            return 0;
        }
        if (app.openUrlAtExit) {
            app.services.openInBrowser(app.exitUrl);
        }
    }
    registerAsScreensaver(app.windowsDirectory);
    Util::printf("winMain exit\n");
    return 0;
}

// The installation keeps the classes and the starter library in the Windows directory, where earlier versions also
// kept the user's library (and where older systems redirected a user's writes into the user's VirtualStore).
LibraryPlaces libraryPlaces(const String& windows) {
    LibraryPlaces places;
    places.installFolder.format("%s\\Orbenta\\pictureFrames", windows.getText());
    places.starterFolder.format("%s\\starter", places.installFolder.getText());
    places.oldFolders.push_back(places.installFolder);
    String local = getShellFolder(ShellFolder::LocalApplicationData);
    bool drive = windows.getLength() > 2 && windows[1] == ':';
    if (local.getLength() > 0 && drive) {
        String redirected;
        redirected.format("%s\\VirtualStore%s\\Orbenta\\pictureFrames", local.getText(), windows.getText() + 2);
        places.oldFolders.push_back(redirected);
    }
    String roaming = getShellFolder(ShellFolder::ApplicationData);
    if (roaming.getLength() > 0) {
        places.userFolder.format("%s\\Orbenta\\pictureFrames", roaming.getText());
    }
    return places;
}

LibraryPlaces prepareWorkingDirectory(AppState& app, bool& entered) {
    char windows[511] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    app.windowsDirectory.setText(windows);
    LibraryPlaces places = libraryPlaces(app.windowsDirectory);
    Library& library = app.library;
    if (places.userFolder.getLength() == 0) {
        // A system without per-user folders lets every program write the Windows directory.
        Util::printf("The system names no application data folder; the library stays in the Windows directory\n");
        library.workingDirectory = places.installFolder;
    } else {
        library.workingDirectory = places.userFolder;
        if (prepareLibraryFolder(places, app.services)) {
            keepClassesInStep(places, app.services);
        }
    }
    Util::printf("__workingDirectory = \"%s\"\n", library.workingDirectory.getText());
    // A folder that cannot be entered leaves the library empty, rather than reading whatever folder is current.
    entered = SetCurrentDirectoryA(library.workingDirectory.getText()) != FALSE;
    if (!entered) {
        Util::printf("The library folder cannot be entered; the library stays empty\n");
    }
    return places;
}

} // namespace

int runProgram(AppState& app) {
    if (app.mode == RunMode::ChangePassword) {
        return runChangePasswordMode(app);
    }
    bool entered = false;
    LibraryPlaces places = prepareWorkingDirectory(app, entered);
    if (entered && loadPictureFrames(app.library) && places.userFolder.getLength() > 0 &&
        relocateSources(app.library, places, app.services) > 0) {
        saveDescriptions(app.library, app.services);
    }
    loadSettings(app.library, app.services);
    if (!runMode(app)) {
        return 0;
    }
    return shutDown(app);
}

} // namespace kw::wv
