// The screensaver command line: a switch letter after '-' or '/', an optional window handle, or -f with a file.
#pragma once

namespace kw::wv {

struct AppState;

// Fills mode, parentWindow, archiveFile and startEmail of the run; false (with the specific message logged) when
// the text is not a valid command line.
bool parseCommandLine(AppState& app, const char* text);

} // namespace kw::wv
