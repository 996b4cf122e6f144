// The screensaver command line: a switch letter after '-' or '/', an optional window handle, or -f with a file.
#pragma once

namespace kw::wv {

// Fills mode, parentWindow, archiveFile and startEmail of the application record; false (with the specific
// message logged) when the text is not a valid command line.
bool parseCommandLine(const char* text);

} // namespace kw::wv
