/*
 * Exercises the byte, random number, log and file helpers. The random and log tests work on state
 * shared by the whole process, the generator and the output settings, so each sets that state
 * itself before checking results. The file tests share a fixture that enters a scratch folder,
 * clears known names and creates a root directory, which is why their paths can be relative and
 * fixed.
 */
#include "foundation/Dar.h"
#include "foundation/Util.h"
#include "tests/support/Environment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The variable is removed for a null value.
void setEnv(const char* name, const char* value) {
    if (value != nullptr) {
        kw::test::Environment::set(name, value);
    } else {
        kw::test::Environment::unset(name);
    }
}

using kw::Dar;
using kw::Util;
using kw::test::readTextFile;

} // namespace

TEST(Util, CopiesAndFillsBytes) {
    char src[11] = "0123456789";
    char dest[11] = {};
    // Seven bytes are copied without a terminator; the zeros dest started with end the string.
    EXPECT_EQ(Util::memcpy(dest, src, 7), dest);
    EXPECT_STREQ(dest, "0123456");
    // Just the low byte of the value is used: 0x141 becomes 0x41, which is 'A'.
    Util::memset(dest, 0x141, 3);
    EXPECT_EQ(dest[0], 'A');
    EXPECT_EQ(dest[2], 'A');
    EXPECT_EQ(dest[3], '3');
    EXPECT_EQ(Util::strlen("frame"), 5);
}

TEST(Util, RandomFollowsTheOneGenerator) {
    Util::seedRandom(1);
    // s = 1*214013+2531011 = 2745024, bits 16-30 -> 41
    EXPECT_EQ(Util::random(0, 32767), 41);
    Util::seedRandom(7);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(Util::random(3, 3), 3);
        int r = Util::random(-2, 2);
        EXPECT_GE(r, -2);
        EXPECT_LE(r, 2);
    }
    bool sawOne = false;
    // The upper end is included, so exactly 1.0 must turn up. The fixed seed above repeats the
    // same sequence in each run, so the result does not depend on luck.
    for (int i = 0; i < 400000 && !sawOne; ++i) {
        float f = Util::random(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        sawOne = f == 1.0f;
    }
    EXPECT_TRUE(sawOne);
}

TEST(Util, LogFileIsRecreatedPerRunAndAppendedPerMessage) {
    const char* name = "zt_util_log.txt";
    {
        // This content must be gone after the first message, which proves that the file is
        // recreated rather than continued.
        std::ofstream old(name);
        old << "old content\n";
    }
    setEnv("KELPWIRE_LOG", name);
    setEnv("DISABLE_PRINTF", "");
    // The reset follows the environment changes so that the next message starts afresh with the
    // new log name.
    Util::resetOutput();
    EXPECT_EQ(Util::printf("first %d", 1), 7);
    Util::printf(" same line\n");
    Util::printf("second\n");
    EXPECT_EQ(readTextFile(name), "first 1 same line\nsecond\n");

    std::string big(6000, 'y');
    // A single message is cut to 4095 characters, and the file must grow by exactly the number
    // returned.
    EXPECT_EQ(Util::printf("%s", big.c_str()), 4095);
    EXPECT_EQ(readTextFile(name).size(), std::string("first 1 same line\nsecond\n").size() + 4095);

    // Clearing the variable and resetting again keeps this log name from reaching later tests in
    // the same process.
    setEnv("KELPWIRE_LOG", nullptr);
    Util::resetOutput();
    Util::printf("not logged\n");
    std::remove(name);
}

// Tests run side by side as separate processes: each works below a scratch folder of its own.
class FileHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        // The scratch folder is entered first because the names cleaned and created next are
        // relative to it.
        _scratch.enter();
        clean();
        Util::makeDirectory(kw::Path(root), true);
    }
    void TearDown() override { clean(); }
    void clean() {
        // Deeper names come before their parents, so a directory has lost its listed files and
        // subdirectories when its own turn comes. Results are ignored, since most tests create
        // only some of these names.
        for (const char* p : {"zt_files/a/b/c", "zt_files/a/b", "zt_files/a", "zt_files/x/y", "zt_files/x",
                              "zt_files/list/sub", "zt_files/list", "zt_files"}) {
            std::remove((std::string(p) + "/file").c_str());
            std::remove((std::string(p) + "/a.jpg").c_str());
            std::remove((std::string(p) + "/.hidden").c_str());
            Util::removeDirectory(kw::Path(p));
        }
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // when touch returns.
    void touch(const std::string& name) { std::ofstream(name) << "x"; }
    const char* root = "zt_files";
    kw::test::ScratchFolder _scratch{"zt-files"};
};

TEST_F(FileHelpers, MakeDirectoriesCreatesEachLevelAndRefusesEmptyComponents) {
    EXPECT_TRUE(Util::makeDirectories(kw::Path("zt_files/a/b/c"), true));
    EXPECT_TRUE(Util::isDirectory(kw::Path("zt_files/a/b/c")));
    // The flag decides about a directory that already exists: true accepts it, false reports
    // failure.
    EXPECT_TRUE(Util::makeDirectories(kw::Path("zt_files/a/b/c"), true));
    EXPECT_FALSE(Util::makeDirectories(kw::Path("zt_files/a/b/c"), false));

    kw::Path doubled;
    // The text is set behind the constructor so that its normalising cannot alter the doubled
    // slash before makeDirectories sees it.
    doubled.getString().setText("zt_files/x//y");
    EXPECT_FALSE(Util::makeDirectories(doubled, true));
    EXPECT_TRUE(Util::isDirectory(kw::Path("zt_files")));
    EXPECT_FALSE(Util::isDirectory(kw::Path("zt_files/x"))); // refused at the doubled slash, before x

    kw::Path trailing;
    // Set directly again, because the constructor drops trailing slashes; unlike a doubled slash,
    // one at the end is accepted.
    trailing.getString().setText("zt_files/x/y/");
    EXPECT_TRUE(Util::makeDirectories(trailing, true));
    EXPECT_TRUE(Util::isDirectory(kw::Path("zt_files/x/y")));

    EXPECT_FALSE(Util::makeDirectories(kw::Path(std::string(5000, 'q').c_str()), true));
    kw::Path empty;
    EXPECT_FALSE(Util::makeDirectories(empty, true));
}

TEST_F(FileHelpers, FilesAndDirectoriesAreTellApart) {
    touch("zt_files/file");
    EXPECT_TRUE(Util::exists(kw::Path("zt_files/file")));
    // exists answers for files alone, so a directory counts as absent here and needs isDirectory.
    EXPECT_FALSE(Util::exists(kw::Path("zt_files")));
    EXPECT_TRUE(Util::isDirectory(kw::Path("zt_files")));
    EXPECT_FALSE(Util::isDirectory(kw::Path("zt_files/file")));
    // Accepting what exists covers directories only: a file of that name still makes the call
    // fail.
    EXPECT_FALSE(Util::makeDirectory(kw::Path("zt_files/file"), true));
    EXPECT_TRUE(Util::deleteFile(kw::Path("zt_files/file")));
    EXPECT_FALSE(Util::exists(kw::Path("zt_files/file")));
    EXPECT_FALSE(Util::deleteFile(kw::Path("zt_files/file")));
}

TEST_F(FileHelpers, ListingSkipsDotNamesAndGivesBareNames) {
    Util::makeDirectories(kw::Path("zt_files/list/sub"), true);
    touch("zt_files/list/.hidden");
    touch("zt_files/list/a.jpg");
    Dar<kw::Path*> entries;
    EXPECT_TRUE(Util::listDirectory(kw::Path("zt_files/list"), entries));
    std::string names;
    for (int i = 0; i < entries.getCount(); ++i) {
        names += std::string(entries[i]->getText()) + ";";
        // The listing hands over allocated paths, and the caller has to delete them.
        delete entries[i];
    }
    // Both orders pass because the order of directory entries is not fixed.
    EXPECT_TRUE(names == "a.jpg;sub;" || names == "sub;a.jpg;") << names;

    Dar<kw::Path*> none;
    // A missing folder counts as success with no entries, so the result alone does not tell it
    // from an empty one.
    EXPECT_TRUE(Util::listDirectory(kw::Path("zt_files/missing"), none));
    EXPECT_EQ(none.getCount(), 0);
}
