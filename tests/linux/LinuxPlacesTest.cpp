// Where the module finds the user's things (the XDG base directories) and how the user's library sees the
// package's classes: through links that follow the package's classes as they come and go.
#include "linux/LinuxPlaces.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

#include <filesystem>
#include <string>

using namespace kw;
using namespace kw::wv;
using kw::test::readFile;
using kw::test::writeFile;

namespace {

namespace fs = std::filesystem;

TEST(LinuxPlacesTest, XdgFolders) {
    struct Case {
        const char* value;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/data", "/home/ann", "/data"},
        {nullptr, "/home/ann", "/home/ann/.local/share"},
        {"", "/home/ann", "/home/ann/.local/share"},
        // The XDG base directory rules ignore a relative folder.
        {"data", "/home/ann", "/home/ann/.local/share"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(xdgFolder(c.value, c.home, ".local/share").getText()), c.folder)
            << (c.value ? c.value : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

class LinkClassesTest : public kw::test::ScratchTest {
protected:
    LinkClassesTest() : ScratchTest("zt-linkclasses") {}
    void link() { linkClasses(String(classes().c_str()), String(library().c_str())); }
    std::string classes() const { return path("share/pictureFrames"); }
    std::string library() const { return path("home/pictureFrames"); }
};

TEST_F(LinkClassesTest, TheLibraryFollowsThePackagesClasses) {
    fs::create_directories(classes());
    writeFile(classes() + "/Jiglet.cfg", "class");
    writeFile(classes() + "/Jiglet.msh", "mesh");
    writeFile(classes() + "/helpBanner.jpg", "banner");
    fs::create_directories(library());
    // A class file of the user's own (a library carried over whole from Windows) stays as it is.
    writeFile(library() + "/Jiglet.msh", "the user's mesh");
    link();
    EXPECT_TRUE(fs::is_symlink(library() + "/Jiglet.cfg"));
    EXPECT_EQ(readFile(library() + "/Jiglet.cfg"), "class");
    EXPECT_EQ(readFile(library() + "/helpBanner.jpg"), "banner");
    EXPECT_FALSE(fs::is_symlink(library() + "/Jiglet.msh"));
    EXPECT_EQ(readFile(library() + "/Jiglet.msh"), "the user's mesh");

    // A newer package drops one file and brings another: the next start sees both changes.
    fs::remove(classes() + "/Jiglet.cfg");
    writeFile(classes() + "/GoldFrame.cfg", "another class");
    fs::create_symlink("/somewhere/else.cfg", library() + "/mine.cfg");
    link();
    EXPECT_FALSE(fs::exists(fs::symlink_status(library() + "/Jiglet.cfg")));
    EXPECT_EQ(readFile(library() + "/GoldFrame.cfg"), "another class");
    EXPECT_TRUE(logged("Removed the link to the class file \"" + classes() + "/Jiglet.cfg\", which is gone\n"));
    // Links the user made to other places are theirs.
    EXPECT_TRUE(fs::is_symlink(library() + "/mine.cfg"));
}

} // namespace
