// The module's command line as XScreenSaver's modules read it: which window, -fps, the size of its own window,
// --install, and a clear refusal of anything else.
#include "linux/ModuleOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kw;
using namespace kw::wv;

namespace {

using Target = ModuleOptions::Target;

struct Case {
    std::vector<const char*> arguments;
    const char* screensaverWindow;
    Target target;
    unsigned long windowId;
    bool fps;
};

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
        std::vector<const char*> argv{"zintaro"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(::testing::PrintToString(c.arguments) + (c.screensaverWindow ? c.screensaverWindow : ""));
        ModuleOptions options;
        String error;
        ASSERT_TRUE(readModuleOptions(static_cast<int>(argv.size()), argv.data(), c.screensaverWindow, options, error))
            << error.getText();
        EXPECT_EQ(options.target, c.target);
        EXPECT_EQ(options.windowId, c.windowId);
        EXPECT_EQ(options.showFrameRate, c.fps);
        EXPECT_FALSE(options.install);
    }
}

TEST(ModuleOptionsTest, InstallGeometryAndHelp) {
    const char* argv[] = {"zintaro", "--install", "my frame.pfa", "-geometry", "640x480+10+10", "-h"};
    ModuleOptions options;
    String error;
    ASSERT_TRUE(readModuleOptions(6, argv, nullptr, options, error));
    EXPECT_TRUE(options.install);
    EXPECT_EQ(options.archiveFile, "my frame.pfa");
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 480);
    EXPECT_TRUE(options.help);
}

TEST(ModuleOptionsTest, UnusableCommandLinesAreRefusedWithTheReason) {
    struct Bad {
        std::vector<const char*> arguments;
        const char* screensaverWindow;
        const char* error;
    };
    const Bad cases[] = {
        {{"-delay", "20000"}, nullptr, "unknown option \"-delay\""},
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
        EXPECT_FALSE(
            readModuleOptions(static_cast<int>(argv.size()), argv.data(), c.screensaverWindow, options, error));
        EXPECT_EQ(std::string(error.getText()), c.error);
    }
}

} // namespace
