// What the program was started to do, as the command line says, and what follows when a run mode ends.
#pragma once

#include "foundation/String.h"

namespace kw::wv {

enum class RunMode { Configure, Screensaver, Preview, ChangePassword, InstallArchive };

// What a run mode leaves for the program to do when it ends.
struct RunOutcome {
    enum class Next {
        // The common end: the picture frame windows go, the program registers as the screensaver, and it ends.
        Quit,
        // The same, but first another copy of the program runs the configuration tool or the email dialog.
        RelaunchConfigure,
        RelaunchEmail,
        // The process ends at once, without that end (a received picture frame whose class the user lacks).
        EndNow
    };
    Next next = Next::Quit;
    // Opened in the browser at the common end when not empty (the vendor's home page of the tool's link).
    String address;
};

} // namespace kw::wv
