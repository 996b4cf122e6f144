// The module's command line as XScreenSaver's modules read it: which window, the options every GL module takes,
// the size of its own window, --install FILE beside the colormap option -install, and a clear refusal of anything
// else.
#include "linux/ModuleOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kw;
using namespace kw::wv;

namespace {

using Target = ModuleOptions::Target;

// The arguments leave out the program name, which the loop adds. A null screensaverWindow means
// the environment names no window and "" means it is set but empty; both end in OwnWindow.
struct Case {
    std::vector<const char*> arguments;
    const char* screensaverWindow;
    Target target;
    // Stays 0 unless the target is Window, so an id left behind by a rejected choice would fail
    // the row.
    unsigned long windowId;
    bool fps;
};

// The rows fix the precedence: of -root and -window the later one wins, a window from the
// environment beats -root, and -window-id beats the environment. Ids may be decimal or
// hexadecimal: 4194311 and 0x400007 are the same number.
TEST(ModuleOptionsTest, TheWindowToDrawInto) {
    const Case cases[] = {
        {{}, nullptr, Target::OwnWindow, 0, false},
        {{"-root"}, nullptr, Target::Root, 0, false},
        {{"--root", "--fps"}, nullptr, Target::Root, 0, true},
        {{"-root", "-window"}, nullptr, Target::OwnWindow, 0, false},
        // The daemon names its window in the environment; that beats -root from the programs line.
        {{"-root"}, "0x1a00007", Target::Window, 0x1a00007, false},
        {{}, "4194311", Target::Window, 4194311, false},
        {{}, "", Target::OwnWindow, 0, false},
        {{"-window-id", "0x400007", "-fps"}, "0x1a00007", Target::Window, 0x400007, true},
        {{"--window-id", "77"}, nullptr, Target::Window, 77, false},
    };
    for (const Case& c : cases) {
        // Element 0 is the program name, as in main. Nothing is added after the last argument,
        // unlike main's argv with its closing null, so the reader has to stop at the count it is
        // given.
        std::vector<const char*> argv{"zintaro"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // The null check is needed because appending a null pointer to a std::string is undefined.
        SCOPED_TRACE(::testing::PrintToString(c.arguments) + (c.screensaverWindow ? c.screensaverWindow : ""));
        // Fresh options for each row, so that no value from the row before can satisfy an
        // expectation.
        ModuleOptions options;
        String error;
        // A refusal ends the whole test here, with the reader's own reason printed, because the
        // fields checked below mean nothing after it.
        ASSERT_TRUE(readModuleOptions(static_cast<int>(argv.size()), argv.data(), c.screensaverWindow, options, error))
            << error.getText();
        EXPECT_EQ(options.target, c.target);
        EXPECT_EQ(options.windowId, c.windowId);
        EXPECT_EQ(options.showFrameRate, c.fps);
        EXPECT_FALSE(options.install);
    }
}

// As the daemon and the users' programs lines pass them (the daemon turns "-" into "--").
TEST(ModuleOptionsTest, TheOptionsOfEveryGLModule) {
    // The expected fields after one command line. Of -fps and -no-fps the later one wins, in
    // either order. The fourth row gives no -delay and expects 30000 while others expect
    // DefaultDelay, so both hold only as long as DefaultDelay is 30000; changing the constant
    // means changing that row.
    struct Hack {
        std::vector<const char*> arguments;
        unsigned delay;
        bool fps;
        bool mono;
        const char* visual;
        const char* display;
        bool pair;
    } cases[] = {
        {{"-root"}, ModuleOptions::DefaultDelay, false, false, "", "", false},
        {{"--root", "--delay", "50000", "--mono", "--visual", "default"}, 50000, false, true, "default", "", false},
        {{"-delay", "0", "-fps", "-no-fps"}, 0, false, false, "", "", false},
        {{"-no-fps", "-fps", "-visual", "0x21", "-display", ":3", "-pair"}, 30000, true, false, "0x21", ":3", true},
        {{"-install", "-root"}, ModuleOptions::DefaultDelay, false, false, "", "", false},
        {{"--root", "--install", "--visual", "TrueColor"}, ModuleOptions::DefaultDelay, false, false, "TrueColor", "",
         false},
        {{"-root", "-install"}, ModuleOptions::DefaultDelay, false, false, "", "", false},
    };
    for (const Hack& c : cases) {
        std::vector<const char*> argv{"zintaro"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        ModuleOptions options;
        String error;
        ASSERT_TRUE(readModuleOptions(static_cast<int>(argv.size()), argv.data(), nullptr, options, error))
            << error.getText();
        EXPECT_EQ(options.delay, c.delay);
        EXPECT_EQ(options.showFrameRate, c.fps);
        EXPECT_EQ(options.mono, c.mono);
        // One side is made a std::string so that the letters are compared; two plain char pointers
        // would be compared by address.
        EXPECT_EQ(std::string(options.visual.getText()), c.visual);
        EXPECT_EQ(std::string(options.display.getText()), c.display);
        EXPECT_EQ(options.pair, c.pair);
        // An install word followed by another option, or a single-dash -install at the very end,
        // is the colormap option and must not start an installation. A final --install is
        // different: it is refused for its missing file.
        EXPECT_FALSE(options.install) << "-install is the colormap option here";
    }
}

// Here a file name follows the install word, so it becomes the archive. The name contains a space
// and still arrives whole, being one argument. The geometry may carry a position: of 640x480+10+10
// the size is what gets checked.
TEST(ModuleOptionsTest, InstallGeometryAndHelp) {
    const char* argv[] = {"zintaro", "--install", "my frame.pfa", "-geometry", "640x480+10+10", "-h"};
    ModuleOptions options;
    String error;
    // The count is written by hand and must match the array: too large reads past its end, too
    // small drops -h.
    ASSERT_TRUE(readModuleOptions(6, argv, nullptr, options, error));
    EXPECT_TRUE(options.install);
    EXPECT_EQ(options.archiveFile, "my frame.pfa");
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 480);
    EXPECT_TRUE(options.help);

    // A file after "install" is the archive to receive, wherever it stands.
    const char* received[] = {"zintaro", "-root", "-install", "/home/u/frame.pfa"};
    // A second object, since install is already true in the first and would hide a failure to
    // recognize the single-dash form.
    ModuleOptions second;
    ASSERT_TRUE(readModuleOptions(4, received, nullptr, second, error));
    EXPECT_TRUE(second.install);
    EXPECT_EQ(second.archiveFile, "/home/u/frame.pfa");
}

// Each row must fail with exactly this message, so rewording one in the reader means changing it
// here. A value missing at the end of the line is quoted as "", and an empty file name after
// --install counts as missing. Well-formed values can still be out of range: 99999999 exceeds the
// limit of 10000000, window id 0 is X's "no window", and 4x4 is refused with the same words as
// "wide".
TEST(ModuleOptionsTest, UnusableCommandLinesAreRefusedWithTheReason) {
    struct Bad {
        std::vector<const char*> arguments;
        const char* screensaverWindow;
        const char* error;
    };
    const Bad cases[] = {
        {{"-speed", "20000"}, nullptr, "unknown option \"-speed\""},
        {{"-delay"}, nullptr, "-delay needs the microseconds between frames (0 to 10000000), not \"\""},
        {{"-delay", "-5"}, nullptr, "-delay needs the microseconds between frames (0 to 10000000), not \"-5\""},
        {{"-delay", "fast"}, nullptr, "-delay needs the microseconds between frames (0 to 10000000), not \"fast\""},
        {{"-delay", "99999999"}, nullptr,
         "-delay needs the microseconds between frames (0 to 10000000), not \"99999999\""},
        {{"-visual"}, nullptr, "-visual needs default, best, a visual class or a visual id, not \"\""},
        {{"-visual", "sparkly"}, nullptr, "-visual needs default, best, a visual class or a visual id, not \"sparkly\""},
        {{"-display"}, nullptr, "-display needs the X display to draw on"},
        {{"root"}, nullptr, "unknown option \"root\""},
        {{"-window-id"}, nullptr, "-window-id needs a window id, not \"\""},
        {{"-window-id", "0x12zz"}, nullptr, "-window-id needs a window id, not \"0x12zz\""},
        {{"-window-id", "-5"}, nullptr, "-window-id needs a window id, not \"-5\""},
        {{"-window-id", "0"}, nullptr, "-window-id needs a window id, not \"0\""},
        {{}, "window", "XSCREENSAVER_WINDOW is not a window id: \"window\""},
        {{"-geometry", "wide"}, nullptr, "-geometry needs WIDTHxHEIGHT, not \"wide\""},
        {{"-geometry", "4x4"}, nullptr, "-geometry needs WIDTHxHEIGHT, not \"4x4\""},
        {{"--install"}, nullptr, "--install needs the picture frame archive to install"},
        {{"--install", ""}, nullptr, "--install needs the picture frame archive to install"},
    };
    for (const Bad& c : cases) {
        std::vector<const char*> argv{"zintaro"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.error);
        ModuleOptions options;
        String error;
        // A row that is wrongly accepted does not stop the loop, so one run shows every row that
        // differs.
        EXPECT_FALSE(
            readModuleOptions(static_cast<int>(argv.size()), argv.data(), c.screensaverWindow, options, error));
        EXPECT_EQ(std::string(error.getText()), c.error);
    }
}

} // namespace
