// The screensaver command line read as text: a switch letter after '-' or '/', an optional window handle, or -f
// with a file. Portable: whether the handle names a window is for the caller to ask.
#pragma once

#include "library/RunMode.h"
#include "foundation/String.h"

namespace kw::wv {

struct CommandLineRequest {
    RunMode mode = RunMode::Configure;
    bool hasSwitch = false; // an empty command line has none
    bool startEmail = false;
    bool hasWindow = false;
    long window = 0;
    String archiveFile; // lower case, for InstallArchive
};

// False (with the specific message logged) when the text is not a valid command line.
bool parseCommandLineText(const char* text, CommandLineRequest& out);

} // namespace kw::wv
