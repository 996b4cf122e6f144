// One library, one writer: the configuration tool and the installation of a received archive hold the user's
// library for themselves while they run, so that no two of them save over each other's changes. A second one is
// told that the library is open in another window, which comes to the front; the screensaver and its preview only
// read, and never wait for or hold it.
#pragma once

#include "library/RunMode.h"
#include "foundation/String.h"

namespace kw::wv {

enum class WriterAction {
    // Go on (holding the library when the mode writes it).
    Proceed,
    // Another window has the library open: say so, bring it forward, and end without touching the library.
    ShowOtherWindow,
    // A received archive while the library is open elsewhere: not installed, and the user is told why.
    RefuseInstallation
};

// Whether the run mode writes the library, and so takes the one writer's hold.
bool writesLibrary(RunMode mode);
// held: this run got the library for itself (or does not write it).
WriterAction writerAction(RunMode mode, bool held);

// The user's words for the two cases that end.
extern const char* const LibraryOpenElsewhereText;
extern const char* const InstallWhileOpenText;

} // namespace kw::wv
