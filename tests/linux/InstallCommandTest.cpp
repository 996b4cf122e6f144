// `zintaro --install` as a user runs it, the real program in a home of the test's own: a received picture frame
// grows the library (the first start having given the user the starter library), and no unusable archive
// changes a byte of it.
#include "library/PictureFrameLibrary.h"
#include "tests/library/LibraryTestSupport.h"

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace kw;
using namespace kw::wv;
using kw::test::readFile;

namespace {

namespace fs = std::filesystem;

// Every entry below the folder: a file's bytes, or where a link points.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        if (entry.is_symlink()) entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file()) entries[name] = readFile(entry.path().string());
        else entries[name] = "folder";
    }
    return entries;
}

class InstallCommandTest : public kw::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        writeSendersArchive("received.pfa");
    }

    // A sender's archive as their program makes it: their first picture frame of the starter library enciphered,
    // its face picture beside it.
    void writeSendersArchive(const char* name) {
        const fs::path data = fs::path(ZT_ZINTARO).parent_path() / ".." / ".." / "share" / "zintaro";
        fs::create_directories(path("sender"));
        for (const char* part : {"pictureFrames", "starter"}) {
            fs::copy(data / part, path("sender"), fs::copy_options::recursive | fs::copy_options::skip_existing);
        }
        Library sender;
        sender.workingDirectory = String(path("sender").c_str());
        ASSERT_TRUE(loadPictureFrames(sender, system));
        ASSERT_GT(sender.instanceList.getCount(), 0);
        PictureFrameDescription* frame = sender.instanceList[0];
        String face;
        ASSERT_TRUE(frame->getMaterialTexture(String(FaceMaterial), face));
        facePicture = readFile(path("sender") + "/" + face.getText());
        writeArchive(name, {{"instance", encipheredText([frame](std::ostream& out) { frame->write(out); })},
                            {"texture", facePicture}});
    }

    // Runs the program without a desktop; its exit status, and its terminal output in output. setUp: shell
    // commands run first that mount a file system at mounted, which is unmounted after the run.
    int install(const std::string& archive, const std::string& setUp = std::string(),
                const std::string& mounted = std::string()) {
        std::string command = "env -u DISPLAY -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME='" + path("home") + "' '" +
                              ZT_ZINTARO + "' --install '" + archive + "' 2>&1";
        if (!setUp.empty()) {
            // No mount namespace of the run's own: one cannot be made where the root is no mount point (a chroot).
            command = "sh -c \"" + setUp + " && { " + command + "; }; status=\\$?; umount '" + mounted +
                      "'; exit \\$status\" 2>&1";
        }
        FILE* pipe = popen(command.c_str(), "r");
        output.clear();
        char buffer[512];
        while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        int status = pipe != nullptr ? pclose(pipe) : -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string library() const { return path("home/.local/share/zintaro/pictureFrames"); }

    int countFrames() {
        Library recipient;
        recipient.workingDirectory = String(library().c_str());
        loadPictureFrames(recipient, system);
        return recipient.instanceList.getCount();
    }

    std::string facePicture;
    std::string output;
};

TEST_F(InstallCommandTest, AReceivedPictureFrameGrowsTheLibrary) {
    ASSERT_EQ(install(path("received.pfa")), 0) << output;
    EXPECT_NE(output.find("Zintaro: Zintaro picture frame was successfully installed\n"), std::string::npos) << output;
    // The first start gave the user the three starter frames; the received one is the fourth, under fresh names.
    EXPECT_EQ(countFrames(), 4);
    EXPECT_EQ(readFile(library() + "/tex0003"), facePicture);
    EXPECT_EQ(readFile(library() + "/images/image003.jpg"), facePicture);
    // The next one is added again, beside it.
    ASSERT_EQ(install(path("received.pfa")), 0) << output;
    EXPECT_EQ(countFrames(), 5);
}

TEST_F(InstallCommandTest, UnusableArchivesLeaveTheLibraryAsItWas) {
    ASSERT_EQ(install(path("received.pfa")), 0) << output;
    const auto before = snapshot(library());
    for (const std::string& name : writeUnusableArchives("received.pfa")) {
        SCOPED_TRACE(name);
        EXPECT_EQ(install(path(name.c_str())), 1);
        EXPECT_NE(output.find("Zintaro: Zintaro picture frame was not installed\n"), std::string::npos) << output;
        EXPECT_EQ(snapshot(library()), before);
    }
}

// The terminal says why, on the line after the outcome.
TEST_F(InstallCommandTest, EveryFailureNamesItsReasonOnTheTerminal) {
    ASSERT_EQ(install(path("received.pfa")), 0) << output;
    writeUnusableArchives("received.pfa");
    PictureFrameDescription silver;
    silver.setClassName(String("Silver Frame"));
    silver.setName(String("inst0001"));
    writeArchive("silver.pfa", {{"instance", encipheredText([&](std::ostream& out) { silver.write(out); })},
                                {"texture", facePicture}});
    const struct Case {
        const char* archive;
        const char* says;
    } cases[] = {
        {"absent.pfa", "\nThe file \"%s\" cannot be read.\n"},
        {"text.pfa", "\n\"%s\" is no Zintaro picture frame archive.\n"},
        {"truncated.pfa", "\nThe archive \"%s\" is cut short"},
        {"noInstance.pfa", "\nThe archive \"%s\" holds no picture frame that can be read.\n"},
        {"silver.pfa", "Missing Picture Frame: You don't have the picture frame \"Silver Frame\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        char says[1024];
        std::snprintf(says, sizeof says, c.says, path(c.archive).c_str());
        EXPECT_EQ(install(path(c.archive)), 1);
        EXPECT_NE(output.find(says), std::string::npos) << output;
    }
    EXPECT_NE(output.find("The sender can send it again from a current Zintaro"), std::string::npos) << output;
}

// A full disk and a library that cannot be written, each on a file system of the run's own (root only).
TEST_F(InstallCommandTest, AFullDiskAndAReadOnlyLibraryAreNamed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a file system of the test's own needs root";
    }
    ASSERT_EQ(install(path("received.pfa")), 0) << output;
    const auto before = snapshot(library());
    const std::string images = library() + "/images";
    const std::string full = "mount -t tmpfs -o size=64k zt-full '" + images + "' && (dd if=/dev/zero of='" + images +
                             "/filler' bs=4k 2>/dev/null; true)";
    EXPECT_EQ(install(path("received.pfa"), full, images), 1);
    EXPECT_NE(output.find("\nThe disk is full: there is no room for it in the library \"" + library() + "\".\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(snapshot(library()), before);

    const std::string readOnly = "mount --bind '" + library() + "' '" + library() + "' && mount -o remount,ro,bind '" +
                                 library() + "'";
    EXPECT_EQ(install(path("received.pfa"), readOnly, library()), 1);
    EXPECT_NE(output.find("\nThe library \"" + library() + "\" cannot be written.\n"), std::string::npos) << output;
    EXPECT_EQ(snapshot(library()), before);
}

TEST_F(InstallCommandTest, AMistypedCommandSaysWhatIsWrong) {
    const std::string command = "HOME='" + path("home") + "' '" ZT_ZINTARO "' --install 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512] = {};
    std::string text;
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    EXPECT_NE(pclose(pipe), 0);
    EXPECT_EQ(text.rfind("zintaro: --install needs the picture frame archive to install\nusage: zintaro", 0), 0u)
        << text;
    EXPECT_FALSE(fs::exists(path("home/.local/share/zintaro")));
}

} // namespace
