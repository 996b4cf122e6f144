// The command line of the Linux module as XScreenSaver's modules read it: the daemon's window from
// XSCREENSAVER_WINDOW or -window-id, the root window with -root, otherwise a window of its own; the options every
// GL module takes (-delay, -fps, -no-fps, -mono, -visual, -install, -display, -pair); and --install FILE for a
// received picture frame archive.
#pragma once

#include "foundation/String.h"

namespace kw::wv {

struct ModuleOptions {
    enum class Target { OwnWindow, Root, Window };
    Target target = Target::OwnWindow;
    unsigned long windowId = 0;
    bool showFrameRate = false;
    // Microseconds from the start of one frame to the start of the next (-delay); never shorter than the
    // display's refresh period. The default, as the other GL modules have it, is about 30 frames a second.
    static constexpr unsigned DefaultDelay = 30000;
    unsigned delay = DefaultDelay;
    // Frames in grey (-mono).
    bool mono = false;
    // The visual of a window of its own (-visual): "" or "best" (the module's choice of a GL visual), "default"
    // (the screen's default visual), a visual class name, or a visual id. The daemon's window and the root keep
    // theirs.
    String visual;
    // The X display to draw on (-display), "" for $DISPLAY.
    String display;
    // Two windows side by side (-pair, the hacks' way to show that two copies run apart).
    bool pair = false;
    // The size of a window of its own.
    int width = 1024;
    int height = 768;
    bool install = false;
    String archiveFile;
    bool help = false;
};

// Options take one dash or two. -window-id beats XSCREENSAVER_WINDOW (screensaverWindow, null when unset), which
// beats -root. "install" followed by a file name (anything that is no option) receives that archive, and alone on
// the command line it wants one; anywhere else it is the hacks' colormap option (-install: a colormap of the
// window's own), which the module's own window always has. False with the reason in error for an option that is
// not known or a value that is not usable.
bool readModuleOptions(int argc, const char* const* argv, const char* screensaverWindow, ModuleOptions& options,
                       String& error);

extern const char* const ModuleUsage;

} // namespace kw::wv
