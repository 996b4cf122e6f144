// A user's first start: the starter library copied whole for a user who has none, a copy cut short finished, and a
// user's own library never touched.
#include "library/FirstStart.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

#include <filesystem>
#include <map>
#include <string>

using namespace kw;
using namespace kw::wv;
using kw::test::readFile;
using kw::test::writeFile;

namespace {

namespace fs = std::filesystem;

// Every file below the folder by its relative name, with its bytes.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).generic_string()] = readFile(entry.path().string());
        }
    }
    return files;
}

class FirstStartTest : public kw::test::ScratchTest {
protected:
    FirstStartTest() : ScratchTest("zt-firststart") {}

    void SetUp() override {
        ScratchTest::SetUp();
        fs::create_directories(path("starter/images"));
        writeFile(path("starter/instances.cfg"), "instances");
        writeFile(path("starter/textures.cfg"), "textures");
        writeFile(path("starter/tex0000"), "picture");
        writeFile(path("starter/images/image000.jpg"), "photo");
    }

    FirstStartResult start() { return copyStarterLibrary(String(path("starter").c_str()), String(user().c_str())); }
    std::string user() const { return path("home/zintaro/pictureFrames"); }
};

TEST_F(FirstStartTest, AUserWithoutALibraryGetsTheStarterLibrary) {
    EXPECT_EQ(start(), FirstStartResult::Copied);
    EXPECT_EQ(contents(user()), contents(path("starter")));
    EXPECT_TRUE(logged("Copied the starter library from \"" + path("starter") + "\" to \"" + user() + "\"\n"));
    // The next start finds the library.
    clearLog();
    EXPECT_EQ(start(), FirstStartResult::HasLibrary);
    EXPECT_EQ(log(), "");
}

TEST_F(FirstStartTest, AUsersLibraryIsLeftAsItIs) {
    fs::create_directories(user());
    writeFile(user() + "/instances.cfg", "mine");
    writeFile(user() + "/tex0003", "my picture");
    const auto before = contents(user());
    EXPECT_EQ(start(), FirstStartResult::HasLibrary);
    EXPECT_EQ(contents(user()), before);
}

TEST_F(FirstStartTest, ACopyCutShortIsFinishedWithoutOverwriting) {
    // An earlier start stopped after the first picture, and a half-written file was left beside it.
    fs::create_directories(user());
    writeFile(user() + "/tex0000", "picture");
    writeFile(user() + "/textures.cfg.part", "text");
    writeFile(user() + "/images", "a file where the folder goes");
    EXPECT_EQ(start(), FirstStartResult::Failed);
    EXPECT_FALSE(fs::exists(user() + "/instances.cfg"));
    EXPECT_TRUE(logged("Couldn't copy the starter library from"));

    fs::remove(user() + "/images");
    writeFile(user() + "/tex0000", "changed by the user");
    EXPECT_EQ(start(), FirstStartResult::Copied);
    auto expected = contents(path("starter"));
    expected["tex0000"] = "changed by the user";
    EXPECT_EQ(contents(user()), expected);
}

TEST_F(FirstStartTest, NoStarterLibraryCopiesNothing) {
    fs::remove(path("starter/instances.cfg"));
    EXPECT_EQ(start(), FirstStartResult::Failed);
    EXPECT_FALSE(fs::exists(user()));
    EXPECT_TRUE(logged("There is no starter library in \"" + path("starter") + "\"\n"));
}

} // namespace
