// The user's library on Linux, opened the same way by the module, the installer of a received archive and the
// configuration tool: set up at the first start from the starter library, the package's classes linked in, and
// read with the same rules as on Windows.
#pragma once

#include "foundation/String.h"

namespace kw::wv {

class SystemServices;
struct LinuxPlaces;
struct Library;

// Fills the library from the user's folder (workingDirectory is that folder). A folder that could not be set up
// makes the library read-only for the run; a library file that exists but cannot be read does too
// (readOnlyReason); damaged files are named in damagedFiles and the rest is read. Each problem is also one line on
// standard error, prefixed with program. Never changes the current directory.
void openUserLibrary(Library& library, const LinuxPlaces& places, SystemServices& system, const char* program);

} // namespace kw::wv
