// The command line of the Linux module as XScreenSaver's modules read it: the daemon's window from
// XSCREENSAVER_WINDOW or -window-id, the root window with -root, otherwise a window of its own; -fps; and
// --install FILE for a received picture frame archive.
#pragma once

#include "foundation/String.h"

namespace kw::wv {

struct ModuleOptions {
    enum class Target { OwnWindow, Root, Window };
    Target target = Target::OwnWindow;
    unsigned long windowId = 0;
    bool showFrameRate = false;
    // The size of a window of its own.
    int width = 1024;
    int height = 768;
    bool install = false;
    String archiveFile;
    bool help = false;
};

// Options take one dash or two. -window-id beats XSCREENSAVER_WINDOW (screensaverWindow, null when unset), which
// beats -root. False with the reason in error for an option that is not known or a value that is not usable.
bool readModuleOptions(int argc, const char* const* argv, const char* screensaverWindow, ModuleOptions& options,
                       String& error);

extern const char* const ModuleUsage;

} // namespace kw::wv
