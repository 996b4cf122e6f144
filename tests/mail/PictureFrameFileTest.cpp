// A picture frame saved as a file of the user's: the mailed archive whole at the chosen place and nothing left in
// the library; a place that cannot take it says why and keeps what was there.
#include "description/PictureFrameDescription.h"
#include "mail/PictureFrameFile.h"
#include "tests/mail/MailedFrame.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kw {
namespace wv {
namespace {

namespace fs = std::filesystem;
using kw::test::readFile;
using kw::test::writeFile;

// Each test gets a scratch folder with two subfolders: "library", which holds the face picture
// under the name the instance refers to, and "out", the user's chosen place. Keeping them apart
// lets a test list each one and notice a stray file.
class PictureFrameFileTest : public kw::test::ScratchTest {
protected:
    PictureFrameFileTest() : ScratchTest("zt-save") {}

    void SetUp() override {
        ScratchTest::SetUp();
        fs::create_directories(path("library"));
        fs::create_directories(path("out"));
        _instance.setClassName("Jiglet");
        _instance.setName("inst0003");
        _instance.setComment("Oma tanzt");
        _instance.appendMaterialTexture("face", "tex0003");
        const char picture[] = "\xff\xd8 the face picture \x00\x01 \xff\xd9";
        // The picture holds a zero byte, so its length comes from the array; sizeof minus 1 leaves
        // out just the literal's terminator.
        _picture = std::string(picture, sizeof picture - 1);
        writeFile(path("library/tex0003"), _picture);
    }

    bool save(const std::string& to, String& error) {
        return savePictureFrame(String(path("library").c_str()), _instance, nullptr, String(to.c_str()), error);
    }

    // A set, because directory iteration has no fixed order. Folders count as names too, but what
    // is inside them is not listed.
    std::set<std::string> namesIn(const char* folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(path(folder))) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    PictureFrameDescription _instance;
    std::string _picture;
};

TEST_F(PictureFrameFileTest, TheMailedArchiveTakesThePlaceOfWhatWasThereAndNothingStaysInTheLibrary) {
    const std::string target = path("out") + "/Oma tanzt.pfa";
    writeFile(target, "an older file of that name");
    String error;
    ASSERT_TRUE(save(target, error)) << error.getText();
    // The entries are extracted into the scratch root, beside "library" and "out", so they do not
    // show up in the two listings that follow.
    expectMailedFrame(target, path(""), _instance, _picture);
    EXPECT_EQ(std::set<std::string>{"Oma tanzt.pfa"}, namesIn("out"));
    EXPECT_EQ(std::set<std::string>{"tex0003"}, namesIn("library"));
}

TEST_F(PictureFrameFileTest, APlaceThatCannotTakeItSaysWhyAndKeepsWhatWasThere) {
    writeFile(path("out") + "/aFile", "a file, not a folder");
    writeFile(path("out") + "/kept.pfa", "the user's own file");
    fs::permissions(path("out") + "/kept.pfa", fs::perms::owner_write | fs::perms::group_write |
                                                   fs::perms::others_write, fs::perm_options::remove);
    fs::create_directories(path("out") + "/locked");
    fs::permissions(path("out") + "/locked", fs::perms::owner_write | fs::perms::group_write |
                                                 fs::perms::others_write, fs::perm_options::remove);
    const std::string out = path("out");
    const fs::path aFile = fs::path(out) / "aFile";
    // Each target comes with the reason its message must give. refusedToRoot is true where the
    // refusal does not hang on folder permissions and so is expected on every platform and for
    // every user.
    const struct {
        std::string target;
        std::string reason;
        bool refusedToRoot;
    } cases[] = {
        {(aFile / "Oma.pfa").string(), "there is no folder \"" + aFile.string() + "\"", true},
        {out + "/kept.pfa", "\"kept.pfa\" is read-only", true},
        // Root and Windows write into a folder without write permission all the same.
        {out + "/locked/Oma.pfa", "access to \"Oma.pfa\" was refused", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
#ifdef _WIN32
        if (!c.refusedToRoot) continue;
#else
        // Effective user 0 is not held back by the missing write permission, so the save would
        // succeed and the case would prove nothing.
        if (!c.refusedToRoot && geteuid() == 0) continue;
#endif
        String error;
        EXPECT_FALSE(save(c.target, error));
        // The message names the full target path, while the reason inside it quotes just the
        // folder or the file name.
        EXPECT_EQ("Couldn't write " + c.target + ": " + c.reason + ".", error.getText());
        // Checked after each refusal: an archive half built in the library would appear here as a
        // second name.
        EXPECT_EQ(std::set<std::string>{"tex0003"}, namesIn("library"));
    }
    EXPECT_EQ("the user's own file", readFile(out + "/kept.pfa"));
    // The three names are the ones set up above, so no refused save has left a partial or
    // temporary file beside them.
    EXPECT_EQ((std::set<std::string>{"aFile", "kept.pfa", "locked"}), namesIn("out"));
    // This holds as well where the locked case was skipped, since nothing was then written to the
    // folder.
    EXPECT_TRUE(fs::is_empty(path("out") + "/locked"));
    // The write permissions are given back so that the scratch folder can be deleted; Windows
    // refuses to delete a read-only file.
    fs::permissions(path("out") + "/locked", fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(path("out") + "/kept.pfa", fs::perms::owner_write, fs::perm_options::add);
}

} // namespace
} // namespace wv
} // namespace kw
