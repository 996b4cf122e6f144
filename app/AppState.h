// The process-wide application record shared by the run modes, the rendering window and the configuration tool.
#pragma once

#include "app/Library.h"
#include "app/RunMode.h"
#include "foundation/String.h"

#include <windows.h>

namespace kw::wv {

class PictureFrameWindow;

// The library record is portable and shared with the native tools and tests; the rest is the run of this process.
struct AppState : Library {
    HINSTANCE instanceHandle = nullptr;
    RunMode mode = RunMode::Configure;
    HWND parentWindow = nullptr;
    String archiveFile;
    bool startEmail = false;
    bool quit = false;
    bool screensaverRunning = false;
    bool relaunchConfigure = false;
    bool relaunchEmail = false;
    bool openUrlAtExit = false;
    String exitUrl;
    char windowsDirectory[511] = {};
    HWND dialogWindow = nullptr;
    PictureFrameWindow* pictureFrameWindow = nullptr;
    int fadeAlpha = 255;

    // The one record of the process.
    static AppState& get();
};

} // namespace kw::wv
