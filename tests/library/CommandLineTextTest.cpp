// The screensaver's command line read as text: every switch the convention knows, the handle after it in the
// forms the system writes it, the archive to install, and the reasons a line is refused, as the log says them.
#include "library/CommandLineText.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace kw;
using namespace kw::wv;

namespace {

struct Case {
    const char* text;
    bool accepted;
    RunMode mode;
    bool hasSwitch;
    bool startEmail;
    long window; // -1: no handle given
    const char* archiveFile;
    const char* logged; // everything the parse logs
};

const Case Cases[] = {
    // No switch: the configuration tool on its own.
    {"", true, RunMode::Configure, false, false, -1, "", ""},
    {"  \t ", true, RunMode::Configure, false, false, -1, "", ""},
    // The configuration tool, with and without the window the system names.
    {"/c", true, RunMode::Configure, true, false, -1, "", ""},
    {"-C", true, RunMode::Configure, true, false, -1, "", ""},
    {"/c:1234", true, RunMode::Configure, true, false, 1234, "", "atol  parentWindowHandle = 1234\n"},
    {"/c 1234", true, RunMode::Configure, true, false, 1234, "", "atol  parentWindowHandle = 1234\n"},
    {"-e", true, RunMode::Configure, true, true, -1, "", ""},
    {"-E", false, RunMode::Configure, true, false, -1, "", "Invalid command line\n"},
    // The screensaver, in every form of its switch; a handle is read but not needed.
    {"/s", true, RunMode::Screensaver, true, false, -1, "", ""},
    {"-S", true, RunMode::Screensaver, true, false, -1, "", ""},
    {"-s:", true, RunMode::Screensaver, true, false, -1, "", ""},
    {"-s 0", true, RunMode::Screensaver, true, false, 0, "", "atol  parentWindowHandle = 0\n"},
    {"  /s  :: 77", true, RunMode::Screensaver, true, false, 77, "", "atol  parentWindowHandle = 77\n"},
    // The preview and the password change need the window they belong to.
    {"/p 4321", true, RunMode::Preview, true, false, 4321, "", "atol  parentWindowHandle = 4321\n"},
    {"/l:5", true, RunMode::Preview, true, false, 5, "", "atol  parentWindowHandle = 5\n"},
    {"/p", false, RunMode::Preview, true, false, -1, "", "preview mode needs parent window handle\n"},
    {"-L", false, RunMode::Preview, true, false, -1, "", "preview mode needs parent window handle\n"},
    {"/a 99", true, RunMode::ChangePassword, true, false, 99, "", "atol  parentWindowHandle = 99\n"},
    {"/a", false, RunMode::ChangePassword, true, false, -1, "", "password mode needs parent window handle\n"},
    // An archive to install: the name in lower case, without the quotes the shell puts around it.
    {"-f C:\\Mail\\Frame.PFA", true, RunMode::InstallArchive, true, false, -1, "c:\\mail\\frame.pfa", ""},
    {"-f \"C:\\My Mail\\Frame.PFA\"", true, RunMode::InstallArchive, true, false, -1, "c:\\my mail\\frame.pfa", ""},
    {"-f \"C:\\Mail\\Frame.pfa\" /s", true, RunMode::InstallArchive, true, false, -1, "c:\\mail\\frame.pfa", ""},
    {"-f \"C:\\Mail\\Frame.pfa \"", false, RunMode::Configure, true, false, -1, "",
     "Don't know what to do with file \"c:\\mail\\frame.pfa \"\n"},
    {"-f C:\\Mail\\Note.txt", false, RunMode::Configure, true, false, -1, "",
     "Don't know what to do with file \"c:\\mail\\note.txt\"\n"},
    {"-f \"C:\\Mail\\Note.txt\"", false, RunMode::Configure, true, false, -1, "",
     "Don't know what to do with file \"c:\\mail\\note.txt\"\n"},
    {"-f \"C:\\Mail\\Frame.pfa ", false, RunMode::Configure, true, false, -1, "",
     "Don't know what to do with file \"\"c:\\mail\\frame.pfa \"\n"},
    {"-F C:\\Mail\\Frame.pfa", false, RunMode::Configure, true, false, -1, "", "Invalid command line\n"},
    // Anything that is not a switch, or an unknown one.
    {"x", false, RunMode::Configure, false, false, -1, "", "Invalid command line\n"},
    {"s", false, RunMode::Configure, false, false, -1, "", "Invalid command line\n"},
    {"/x", false, RunMode::Configure, true, false, -1, "", "Invalid command line\n"},
    {"/", false, RunMode::Configure, true, false, -1, "", "Invalid command line\n"},
};

TEST(CommandLineText, EverySwitchHandleAndArchiveOfTheConventionAndEveryRefusalWithItsReason) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(std::string("command line \"") + c.text + "\"");
        kw::test::LogCapture log;
        CommandLineRequest request;
        request.window = 12345; // whatever a caller held before is not kept
        request.hasWindow = true;
        EXPECT_EQ(c.accepted, parseCommandLineText(c.text, request));
        EXPECT_EQ(c.logged, log.text());
        if (!c.accepted) {
            continue;
        }
        EXPECT_EQ(c.mode, request.mode);
        EXPECT_EQ(c.hasSwitch, request.hasSwitch);
        EXPECT_EQ(c.startEmail, request.startEmail);
        EXPECT_EQ(c.window >= 0, request.hasWindow);
        if (c.window >= 0) {
            EXPECT_EQ(c.window, request.window);
        }
        EXPECT_STREQ(c.archiveFile, request.archiveFile.getText());
    }
}

// A handle too long for a number saturates instead of overflowing: no window has it.
TEST(CommandLineText, AHandleTooLongForANumberSaturates) {
    CommandLineRequest request;
    ASSERT_TRUE(parseCommandLineText("/p 99999999999999999999999", request));
    EXPECT_TRUE(request.hasWindow);
    EXPECT_EQ(LONG_MAX, request.window);
}

} // namespace
