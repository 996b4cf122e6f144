// The settings on Linux: the library's settings through the program's own loading and saving, kept in a text file
// that the next run reads back, any text value intact, and a file edited by hand read as far as it makes sense.
#include "linux/LinuxServices.h"
#include "library/Settings.h"
#include "tests/library/LibraryTestSupport.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using namespace kw;
using namespace kw::wv;
using kw::test::readFile;
using kw::test::writeFile;

namespace {

// The fixture gives a test a loaded library with one class, A, and two picture frames, inst0000
// and inst0003. The settings tests point LinuxServices at one path, file(), so what one object
// writes there is what a later one reads; loadSettings and saveSettings carry the values between
// that file and a Library. The last test leaves the settings alone and swaps PATH instead, so that
// openAddress finds only the xdg-open script the test wrote.
class LinuxServicesTest : public kw::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        writeFile("a.cfg", kw::test::classText("A"));
        writeFile("instances.cfg", kw::test::instanceText("A", "inst0000") + kw::test::instanceText("A", "inst0003"));
        // Both files must be on disk before this call. If it fails, the test body does not run.
        ASSERT_TRUE(loadPictureFrames(*library, system));
    }
    // Nothing in the fixture creates config/zintaro: the first write has to make the folder
    // itself.
    String file() const { return String(path("config/zintaro/settings").c_str()); }
};

TEST_F(LinuxServicesTest, TheLibrarysSettingsComeBackInTheNextRun) {
    {
        // This object is gone before the second one is made, so the values read later can only
        // come from the file.
        LinuxServices services(file(), false);
        library->currentIndex = 1;
        library->showHelp = false;
        instance("inst0003")->setFrequency(80);
        instance("inst0003")->setTime(5);
        // All 32 bits set, 4294967295, is beyond a signed int and must still come back unchanged.
        library->customColors[15] = 0xffffffffu;
        saveSettings(*library, services);
        saveShowHelp(*library, services);
        // Settings are stored one to a line, so the line feed in this value has to be escaped on
        // writing and restored on reading.
        writeSettingText(services, String("senderName"), String("Ann \\ \"B\"\nline two"));
    }
    Library other;
    other.workingDirectory = library->workingDirectory;
    // The frames are loaded first because loadSettings fills in frames that already exist, matched
    // by name.
    ASSERT_TRUE(loadPictureFrames(other, system));
    LinuxServices services(file(), false);
    loadSettings(other, services);
    EXPECT_EQ(other.currentIndex, 1);
    EXPECT_FALSE(other.showHelp);
    PictureFrameDescription* third = nullptr;
    ASSERT_TRUE(other.instances.get("inst0003", third));
    EXPECT_EQ(third->getFrequency(), 80);
    EXPECT_EQ(third->getTime(), 5);
    EXPECT_EQ(other.customColors[15], 0xffffffffu);
    String text;
    ASSERT_TRUE(readSettingText(services, String("senderName"), text));
    EXPECT_EQ(std::string(text.getText()), "Ann \\ \"B\"\nline two");
    EXPECT_NE(readFile(file().getText()).find("Software\\Orbenta\\Zintaro\\Instances\\inst0003\\time=5\n"),
              std::string::npos);
}

TEST_F(LinuxServicesTest, AFileEditedByHandIsReadAsFarAsItMakesSense) {
    std::filesystem::create_directories(path("config/zintaro"));
    writeFile(file().getText(), "# mine\n"
                                "Software\\Orbenta\\Zintaro\\index=2\n"
                                "Software\\Orbenta\\Zintaro\\showHelp=yes\n"
                                "no equals sign here\n"
                                "Software\\Orbenta\\Zintaro\\Instances\\inst0000\\frequency=-4\n"
                                "Software\\Orbenta\\Zintaro\\Instances\\inst0000\\time=99999999999\n"
                                "Software\\Orbenta\\Zintaro\\Instances\\inst0003\\time=7\n");
    LinuxServices services(file(), false);
    loadSettings(*library, services);
    EXPECT_EQ(library->currentIndex, 2);
    EXPECT_TRUE(library->showHelp);
    // Neither -4 nor 99999999999, which is too big for 32 bits, is taken or clamped to a limit:
    // both leave 50. The good line after them still counts.
    EXPECT_EQ(instance("inst0000")->getFrequency(), 50);
    EXPECT_EQ(instance("inst0000")->getTime(), 50);
    EXPECT_EQ(instance("inst0003")->getTime(), 7);
}

TEST_F(LinuxServicesTest, AWriteThatCannotBeMadeLeavesTheFileAsItWas) {
    LinuxServices services(file(), false);
    ASSERT_TRUE(services.writeNumber(String(SettingsKey), String("index"), 4));
    const std::string before = readFile(file().getText());
    // A name holding an equals sign or a line feed could not be read back from a name=value line,
    // so it is refused. Line feeds are a problem in names only; values may have them.
    EXPECT_FALSE(services.writeNumber(String(SettingsKey), String("a=b"), 1));
    EXPECT_FALSE(services.writeText(String(SettingsKey), String("two\nlines"), String("x")));
    EXPECT_EQ(readFile(file().getText()), before);
    if (geteuid() != 0) { // root writes into a read-only folder all the same
        // The settings file itself stays writable. The write fails because it needs to create an
        // entry in the folder.
        chmod(path("config/zintaro").c_str(), 0500);
        EXPECT_FALSE(services.writeNumber(String(SettingsKey), String("index"), 5));
        chmod(path("config/zintaro").c_str(), 0700);
        EXPECT_EQ(readFile(file().getText()), before);
    }
}

// An address goes to the desktop's opener, which runs on without this program waiting for it or keeping an ended
// child; an opener that cannot start is a failure, not an address opened.
TEST_F(LinuxServicesTest, AnAddressIsHandedToTheDesktopsOpenerAndAFailedStartIsSaid) {
    const std::string bin = path("bin");
    std::filesystem::create_directories(bin);
    const std::string opened = path("opened");
    const char* previous = std::getenv("PATH");
    // A copy, since setenv may invalidate the pointer getenv returned.
    const std::string keep = previous != nullptr ? previous : "";
    setenv("PATH", bin.c_str(), 1);
    LinuxServices services(file(), true);
    EXPECT_FALSE(services.openAddress(String("https://www.example.org/"))) << "no opener at all";
    const struct {
        const char* name;
        // The working script writes a .part file and renames it, so the opened file never appears
        // half written. It calls /bin/mv by its full path because PATH holds only the test's bin
        // folder.
        std::string script;
        // With a missing interpreter the script exists and is executable, so the failure shows
        // only at exec and must be reported back from there.
        bool opens;
    } cases[] = {
        {"a working opener",
         "#!/bin/sh\nprintf '%s' \"$1\" >" + opened + ".part && /bin/mv " + opened + ".part " + opened + "\n", true},
        {"an opener whose interpreter is missing", "#!/nonexistent/sh\nexit 0\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("bin/xdg-open", c.script);
        chmod((bin + "/xdg-open").c_str(), 0755);
        EXPECT_EQ(c.opens, services.openAddress(String("https://www.example.org/a b")));
        errno = 0;
        // waitpid would return 0 for a child still running and its pid for one that has ended.
        // Only -1 with ECHILD proves there is no child of either kind.
        EXPECT_EQ(-1, waitpid(-1, nullptr, WNOHANG)) << "a child was left behind";
        EXPECT_EQ(ECHILD, errno);
        if (c.opens) { // the opener runs on its own; it has the address whole once it is done
            // Waits at most 500 times 10 ms, about five seconds.
            for (int i = 0; i < 500 && !std::filesystem::exists(opened); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_EQ("https://www.example.org/a b", readFile(opened));
        }
    }
    setenv("PATH", keep.c_str(), 1);
}

} // namespace
