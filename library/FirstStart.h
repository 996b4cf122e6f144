// A user's first start: a user who has no library yet gets a copy of the starter library that came with the
// product. A library folder without "instances.cfg" is not a library yet, so a copy cut short by a crash is
// finished at the next start.
#pragma once

#include "foundation/String.h"

namespace kw::wv {

enum class FirstStartResult { HasLibrary, Copied, Failed };

// Copies every file and folder of starterFolder into libraryFolder (made when missing), each file whole or not at
// all and none over a file that is there already, "instances.cfg" last. Logs what it copied from where, or why not.
FirstStartResult copyStarterLibrary(const String& starterFolder, const String& libraryFolder);

} // namespace kw::wv
