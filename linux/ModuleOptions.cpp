/*
 * Turns the command line and the XSCREENSAVER_WINDOW value into a ModuleOptions, or into an error
 * text for the user. readModuleOptions() walks the arguments once, from left to right, and hands
 * values to small readers that return false for a text they cannot use. The target is settled only
 * after the walk, because -window-id, the environment's value and -root outrank one another
 * whatever their order. After a false return, the options read so far stay changed.
 */
#include "linux/ModuleOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace kw::wv {

const char* const ModuleUsage =
    "usage: zintaro [-root | -window-id ID | -window] [-delay MICROSECONDS] [-fps | -no-fps] [-mono]\n"
    "               [-visual VISUAL] [-install] [-display DISPLAY] [-pair] [-geometry WIDTHxHEIGHT]\n"
    "       zintaro --install FILE.pfa\n";

namespace {

// "-name" or "--name".
bool is(const char* argument, const char* name) {
    // A second dash is skipped, a third is not: "--fps" is compared as "fps", "---fps" as "-fps".
    // A lone "-" leaves an empty name, which matches no option.
    if (argument[0] != '-') return false;
    const char* rest = argument[1] == '-' ? argument + 2 : argument + 1;
    return std::strcmp(rest, name) == 0;
}

// A window id as X prints them: hexadecimal with 0x, or decimal.
bool readWindowId(const char* text, unsigned long& id) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    id = std::strtoul(text, &end, 0);
    // strtoul takes a minus sign and wraps the number round, so a leading one is refused. *end
    // must be the end of the text, which turns away "12ab". id may be written even when the answer
    // is false.
    return errno == 0 && *end == '\0' && id != 0 && text[0] != '-';
}

// Up to ten seconds between frames.
bool readDelay(const char* text, unsigned& delay) {
    // The first character must be a digit because strtoul would also skip blanks and take a sign.
    // delay changes only on success: 10000000 passes, 10000001 does not.
    if (text == nullptr || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > 10000000) return false;
    delay = static_cast<unsigned>(value);
    return true;
}

// The names X's visual classes go by, as the other modules take them, and the module's own two.
bool isVisualName(const char* text) {
    static const char* const Names[] = {"default", "best", "gl", "StaticGray", "GrayScale", "StaticColor",
                                        "PseudoColor", "TrueColor", "DirectColor", "mono", "color"};
    for (const char* name : Names) {
        if (strcasecmp(text, name) == 0) return true;
    }
    // The number is dropped here; chooseVisual() in ModuleWindow.cpp converts the text again
    // without a check of its own and relies on this one.
    unsigned long id = 0;
    return readWindowId(text, id);
}

// For "800x600+0+0" the first strtol stops at the x, the second reads 600 and stops at the plus,
// and the rest stays unread. strtol clamps a number too large for a long, so the range check
// refuses that as well. width and height change only on success.
bool readGeometry(const char* text, int& width, int& height) {
    char* end = nullptr;
    long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* second = end + 1;
    long h = std::strtol(second, &end, 10);
    // An X position after the size ("+0+0") is allowed and left to the window manager.
    if (end == second || (*end != '\0' && *end != '+' && *end != '-')) return false;
    if (w < 16 || h < 16 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace

bool readModuleOptions(int argc, const char* const* argv, const char* screensaverWindow, ModuleOptions& options,
                       String& error) {
    bool root = false;
    bool windowIdGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (is(argument, "root")) {
            root = true;
        } else if (is(argument, "window")) {
            // Takes back an earlier -root; a -window-id stays in force, as windowIdGiven is not
            // cleared.
            root = false;
        } else if (is(argument, "fps")) {
            options.showFrameRate = true;
        } else if (is(argument, "no-fps")) {
            options.showFrameRate = false;
        } else if (is(argument, "mono")) {
            options.mono = true;
        } else if (is(argument, "pair")) {
            options.pair = true;
        } else if (is(argument, "delay")) {
            if (!readDelay(value, options.delay)) {
                error.format("-delay needs the microseconds between frames (0 to 10000000), not \"%s\"",
                             value ? value : "");
                return false;
            }
            ++i;
        } else if (is(argument, "visual")) {
            if (value == nullptr || !isVisualName(value)) {
                error.format("-visual needs default, best, a visual class or a visual id, not \"%s\"",
                             value ? value : "");
                return false;
            }
            options.visual.setText(value);
            ++i;
        } else if (is(argument, "display")) {
            if (value == nullptr || *value == '\0') {
                error.setText("-display needs the X display to draw on");
                return false;
            }
            options.display.setText(value);
            ++i;
        } else if (is(argument, "help") || is(argument, "h")) {
            options.help = true;
        } else if (is(argument, "window-id")) {
            if (!readWindowId(value, options.windowId)) {
                error.format("-window-id needs a window id, not \"%s\"", value ? value : "");
                return false;
            }
            windowIdGiven = true;
            ++i;
        } else if (is(argument, "geometry")) {
            if (value == nullptr || !readGeometry(value, options.width, options.height)) {
                error.format("-geometry needs WIDTHxHEIGHT, not \"%s\"", value ? value : "");
                return false;
            }
            ++i;
        } else if (is(argument, "install")) {
            // "--install" alone is an error, while in "-root -install" it has no value but argc is
            // 3, so it passes as the colormap option. In "-install -root" the value starts with a
            // dash, so i stays put and the next round reads -root as an option.
            if ((value == nullptr && argc == 2) || (value != nullptr && *value == '\0')) {
                error.setText("--install needs the picture frame archive to install");
                return false;
            }
            // Otherwise the colormap option, which needs nothing more.
            if (value != nullptr && value[0] != '-') {
                options.install = true;
                options.archiveFile.setText(value);
                ++i;
            }
        } else {
            error.format("unknown option \"%s\"", argument);
            return false;
        }
    }
    // With -window-id given, the environment's value is not looked at, so an unusable one raises
    // no error.
    if (windowIdGiven) {
        options.target = ModuleOptions::Target::Window;
    } else if (screensaverWindow != nullptr && *screensaverWindow != '\0') {
        if (!readWindowId(screensaverWindow, options.windowId)) {
            error.format("XSCREENSAVER_WINDOW is not a window id: \"%s\"", screensaverWindow);
            return false;
        }
        options.target = ModuleOptions::Target::Window;
    } else if (root) {
        options.target = ModuleOptions::Target::Root;
    }
    return true;
}

} // namespace kw::wv
