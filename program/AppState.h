// The run of the program: what the command line asked for, the user's library, the system's services, the
// windows and how the run is to end. WinMain owns the one record and hands it down by reference.
#pragma once

#include "figure/SkinningPasses.h"
#include "foundation/String.h"
#include "library/Library.h"
#include "library/RunMode.h"
#include "win32/PictureFrameWindow.h"
#include "win32/ScreensaverExit.h"
#include "win32/Win32Services.h"

#include <windows.h>

#include <memory>

namespace kw::wv {

class ConfigurationDialog;
class SelectionView;

struct AppState : PictureFrameWindowOwner {
    // The figures' frame passes of every stage of the run run in the given copy.
    AppState(HINSTANCE instance, SkinningPasses passes);
    ~AppState() override;
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    Library library;
    Win32Services services;

    HINSTANCE instanceHandle;
    const SkinningPasses skinning;
    RunMode mode = RunMode::Configure;
    HWND parentWindow = nullptr;
    String archiveFile;
    bool startEmail = false;

    // Set by the exit once the run mode's loop is to end.
    bool quit = false;
    bool screensaverRunning = false;
    // What the screensaver's input asked to follow its end; the screensaver mode returns it.
    RunOutcome::Next askedByInput = RunOutcome::Next::Quit;
    String windowsDirectory;

    // The one picture frame window of the run mode that shows one, and the configuration dialog around it.
    std::unique_ptr<PictureFrameWindow> pictureFrameWindow;
    std::unique_ptr<ConfigurationDialog> configurationDialog;
    // The dialog that mirrors selections, while it is open.
    SelectionView* selectionView = nullptr;
    ScreensaverExit exit{mode, quit};

    InputContext getInputContext() const override { return {mode == RunMode::Screensaver, screensaverRunning}; }
    void onInputAction(InputAction action, HWND window) override;
    void onWindowClosed(HWND window) override { exit.request(window); }
};

} // namespace kw::wv
