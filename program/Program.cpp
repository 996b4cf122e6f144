#include "program/Program.h"

#include "program/AppState.h"
#include "config_tool/ConfigurationDialog.h"
#include "library/LibraryFolder.h"
#include "library/LibraryWriter.h"
#include "library/PictureFrameLibrary.h"
#include "library/Settings.h"
#include "program/RunModes.h"
#include "win32/MessagePump.h"
#include "win32/Registry.h"
#include "win32/ScreensaverRegistration.h"
#include "win32/ShellFolders.h"
#include "foundation/Util.h"

#include <windows.h>

#include <vector>

#include "BuildSettings.h"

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

RunOutcome runMode(AppState& app) {
    switch (app.mode) {
    case RunMode::InstallArchive:
        return runInstallationMode(app);
    case RunMode::Configure:
        return runConfigurationMode(app);
    case RunMode::Screensaver:
        return runScreensaverMode(app);
    case RunMode::Preview:
        return runPreviewMode(app);
    case RunMode::ChangePassword:
        break;
    }
    return RunOutcome();
}

int shutDown(AppState& app, const RunOutcome& outcome) {
    app.pictureFrameWindow.reset();
    app.selectionView = nullptr;
    app.configurationDialog.reset();
    releasePictureFrames(app.library);
    bool secure = isDesktopSecure();
    dispatchQueuedMessages();
    if (!secure) {
        if (outcome.next == RunOutcome::Next::RelaunchEmail || outcome.next == RunOutcome::Next::RelaunchConfigure) {
            relaunch(app, outcome.next == RunOutcome::Next::RelaunchEmail ? "-e" : "-c");
            return 0;
        }
        if (outcome.address.getLength() > 0) {
            openInBrowser(app.services, outcome.address);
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
    places.installFolder.format("%s\\" ZT_VENDOR_FOLDER "\\pictureFrames", windows.getText());
    places.starterFolder.format("%s\\starter", places.installFolder.getText());
    places.oldFolders.push_back(places.installFolder);
    String local = getShellFolder(ShellFolder::LocalApplicationData);
    bool drive = windows.getLength() > 2 && windows[1] == ':';
    if (local.getLength() > 0 && drive) {
        String redirected;
        redirected.format("%s\\VirtualStore%s\\" ZT_VENDOR_FOLDER "\\pictureFrames", local.getText(),
                          windows.getText() + 2);
        places.oldFolders.push_back(redirected);
    }
    String roaming = getShellFolder(ShellFolder::ApplicationData);
    if (roaming.getLength() > 0) {
        places.userFolder.format("%s\\" ZT_VENDOR_FOLDER "\\pictureFrames", roaming.getText());
    }
    return places;
}

// A library folder that could not be set up or kept in step is not written this run: what is there is shown, and
// the next start tries again.
String setUpProblemText(const char* what, const String& problem) {
    String text;
    text.format("Zintaro couldn't %s: %s.\n\nNothing is saved over your picture frames this time. Free some room "
                "on the disk, or close the program that holds the file, and start Zintaro again.",
                what, problem.getText());
    return text;
}

LibraryPlaces prepareWorkingDirectory(AppState& app, bool& opened) {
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
        String problem;
        if (!prepareLibraryFolder(places, app.services, problem)) {
            library.readOnlyReason = setUpProblemText("set up your picture frame library", problem);
        } else if (keepClassesInStep(places, app.services, problem), problem.getLength() > 0) {
            library.readOnlyReason = setUpProblemText("bring the picture frame classes up to date", problem);
        }
    }
    Util::printf("__workingDirectory = \"%s\"\n", library.workingDirectory.getText());
    // A folder that cannot be opened leaves the library empty, and nothing is saved into it.
    std::vector<FileServices::FolderEntry> entries;
    opened = app.services.listFolder(library.workingDirectory, entries);
    if (!opened) {
        Util::printf("The library folder cannot be opened; the library stays empty\n");
        if (!library.isReadOnly()) {
            String problem;
            problem.format("the folder \"%s\" cannot be opened", library.workingDirectory.getText());
            library.readOnlyReason = setUpProblemText("open your picture frame library", problem);
        }
    }
    return places;
}

// One writer at a time; false when this run is to end at once (another window has the library).
bool takeTheLibrary(AppState& app) {
    const bool held = !writesLibrary(app.mode) || app.services.holdLibrary(app.library.workingDirectory);
    switch (writerAction(app.mode, held)) {
    case WriterAction::Proceed:
        return true;
    case WriterAction::ShowOtherWindow:
        Util::printf("The library is open in another window\n");
        app.services.showLibraryWindow();
        app.services.showInformation(String(LibraryOpenElsewhereText), String("Zintaro"));
        return false;
    case WriterAction::RefuseInstallation:
        Util::printf("The library is open in another window; nothing is installed\n");
        app.services.showInformation(String(InstallWhileOpenText), String("Zintaro"));
        return false;
    }
    return true;
}

} // namespace

int runProgram(AppState& app) {
    if (app.mode == RunMode::ChangePassword) {
        runChangePasswordMode(app);
    }
    bool opened = false;
    LibraryPlaces places = prepareWorkingDirectory(app, opened);
    if (!takeTheLibrary(app)) {
        return 0;
    }
    if (opened && loadPictureFrames(app.library, app.services) && places.userFolder.getLength() > 0 &&
        relocateSources(app.library, places, app.services) > 0) {
        saveDescriptions(app.library, app.services);
    }
    // The installation says it in its own words; the screensaver and the preview show what there is.
    if (app.library.isReadOnly() && app.mode == RunMode::Configure) {
        app.services.showWarning(app.library.readOnlyReason, String("Zintaro"));
    }
    loadSettings(app.library, app.services);
    const RunOutcome outcome = runMode(app);
    if (outcome.next == RunOutcome::Next::EndNow) {
        return 0;
    }
    return shutDown(app, outcome);
}

} // namespace kw::wv
