// The user's library folder: carried over once from the old places (or the starter library copied), made whole
// or not at all, the installed classes kept in step, and the pictures' sources pointed at the user's copies.
#include "library/LibraryFolder.h"
#include "library/Library.h"
#include "description/TextureDescription.h"
#include "tests/library/RecordingSystem.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>

using namespace kw;
using namespace kw::wv;
using kw::test::readFile;
using kw::test::writeFile;
namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// Fixture with a small disk of its own below the scratch folder: the user's folder, which does not
// exist at first, the installation with the starter library inside it, and a second old place that
// a test fills when it needs it.
class LibraryFolderTest : public kw::test::ScratchTest {
protected:
    LibraryFolderTest() : ScratchTest("zt-folder") {}

    void SetUp() override {
        ScratchTest::SetUp();
        std::string root = path("");
        // Takes off the separator that path("") ends with, so that the joined paths have single
        // slashes. The same texts are later expected inside log lines, where a doubled slash would
        // not match.
        root.pop_back();
        places.userFolder = String((root + "/AppData/Orbenta/pictureFrames").c_str());
        places.installFolder = String((root + "/windows/Orbenta/pictureFrames").c_str());
        // The starter folder lies inside the install folder, which is an old place too. The
        // expected contents hold no "starter/" files, so carrying over has to pass that folder by.
        places.starterFolder = String((root + "/windows/Orbenta/pictureFrames/starter").c_str());
        // The order counts: files from a later folder replace those of an earlier one, and
        // virtualStore() relies on the redirected copy being at index 1.
        places.oldFolders = {places.installFolder,
                             String((root + "/Local/VirtualStore/Windows/Orbenta/pictureFrames").c_str())};
        install();
    }

    // The product as a new installation lays it out: classes, help banner, starter library template.
    void install() {
        // InstalledClasses repeats these three files, and the expected log lines count them and
        // the three starter files, so a change here has to be made there as well.
        put(places.installFolder, {{"Jiglet.cfg", "class"}, {"Jiglet.msh", "mesh"}, {"helpBanner.jpg", "banner"}});
        put(places.starterFolder, {{"instances.cfg", "starter instances"}, {"textures.cfg", "starter textures"},
                                   {"images/image000.jpg", "starter photo"}});
    }

    // Files already in the folder stay unless they are named again. An empty set creates nothing,
    // not even the folder, and this is how a case leaves an old place missing.
    static void put(const String& folder, const Files& files) {
        for (const auto& [name, bytes] : files) {
            fs::path file = fs::path(folder.getText()) / name;
            fs::create_directories(file.parent_path());
            writeFile(file.string(), bytes);
        }
    }

    // Every file below the folder (relative names, '/' between folders) with its bytes.
    static Files contents(const String& folder) {
        Files files;
        std::error_code error;
        // With the error code, a folder that does not exist gives an empty map instead of an
        // exception. Empty subfolders do not show in the result.
        for (fs::recursive_directory_iterator it(folder.getText(), error), end; !error && it != end; ++it) {
            if (it->is_regular_file()) {
                files[fs::relative(it->path(), folder.getText()).generic_string()] = readFile(it->path().string());
            }
        }
        return files;
    }

    String virtualStore() const { return places.oldFolders[1]; }

    LibraryPlaces places;
    // Notes the copies made through it and can be told, by failCopyOf, to fail the copy of one
    // file.
    kw::test::RecordingSystem system;
};

const Files InstalledClasses = {{"Jiglet.cfg", "class"}, {"Jiglet.msh", "mesh"}, {"helpBanner.jpg", "banner"}};

// Takes the base by value, so the shared constants stay as they are, and lets the second set win
// where a name is in both.
Files with(Files files, const Files& more) {
    for (const auto& [name, bytes] : more) {
        files[name] = bytes;
    }
    return files;
}

// Folders with a library of the user's are carried over whole, classes included: 3 installed files
// and 5 old ones make the 8 of the log line. An install folder with only the classes is not
// carried over, so the redirected case expects just its own 3 files. With both places filled, 8
// and 3 files give 10, because "instances.cfg" is in both and the redirected one wins.
TEST_F(LibraryFolderTest, CarriesOverFromEachOldPlaceBothOrNeitherIntoANewFolder) {
    const Files oldWindows = {{"instances.cfg", "old instances"}, {"textures.cfg", "old textures"},
                              {"tex0000", "texture"}, {"Downloaded.cfg", "a class of the user's"},
                              {"images/image000.jpg", "photo 0"}};
    const Files redirected = {{"instances.cfg", "redirected instances"}, {"tex0001", "redirected texture"},
                              {"images/image001.jpg", "photo 1"}};
    struct Case {
        const char* what;
        Files windows;
        Files store;
        Files expected;
        std::vector<std::string> lines;
    };
    const std::string intoUser = " to \"" + std::string(places.userFolder.getText()) + "\"\n";
    const std::string fromWindows = "\"" + std::string(places.installFolder.getText()) + "\"";
    const std::string fromStore = "\"" + std::string(virtualStore().getText()) + "\"";
    const Case cases[] = {
        {"the Windows directory", oldWindows, {}, with(InstalledClasses, oldWindows),
         {"Carried over 8 files of the library from " + fromWindows + intoUser}},
        {"the redirected copy", {}, redirected, redirected,
         {"Carried over 3 files of the library from " + fromStore + intoUser}},
        {"both, the redirected copy winning", oldWindows, redirected,
         with(with(InstalledClasses, oldWindows), redirected),
         {"Carried over 8 files of the library from " + fromWindows + intoUser,
          "Carried over 3 files of the library from " + fromStore + intoUser}},
        {"neither: the starter library", {}, {},
         {{"instances.cfg", "starter instances"}, {"textures.cfg", "starter textures"},
          {"images/image000.jpg", "starter photo"}},
         {"Copied the starter library (3 files) from \"" + std::string(places.starterFolder.getText()) + "\"" +
          intoUser}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The user's folder has to be gone before each round, since prepareLibraryFolder leaves an
        // existing one alone and the case would then test nothing.
        fs::remove_all(path("AppData"));
        fs::remove_all(path("Local"));
        // The round before took the write permission from the folders inside the installation, and
        // files in such a folder cannot be deleted, so the permission comes back before
        // remove_all.
        for (const auto& entry : fs::recursive_directory_iterator(path("windows"))) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        }
        fs::remove_all(path("windows"));
        install();
        put(places.installFolder, c.windows);
        put(virtualStore(), c.store);
        // The shared places are read-only to the user, their copies must not be.
        for (const auto& entry : fs::recursive_directory_iterator(places.installFolder.getText())) {
            // This reaches subfolders as well as files, but not the install folder itself, which
            // the iterator does not visit. It has to follow the calls of put, which write into
            // these folders.
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::remove);
        }
        clearLog();

        ASSERT_TRUE(prepareLibraryFolder(places, system));
        EXPECT_EQ(contents(places.userFolder), c.expected);
        // Subfolders are checked too: one copied along with its read-only state would keep the
        // user from adding pictures to it.
        for (const auto& entry : fs::recursive_directory_iterator(places.userFolder.getText())) {
            EXPECT_NE(fs::status(entry.path()).permissions() & fs::perms::owner_write, fs::perms::none)
                << entry.path();
        }
        for (const std::string& line : c.lines) {
            EXPECT_TRUE(logged(line)) << log();
        }
        // The copy is built under the ".partial" name, and nothing of that name may be left after
        // a success.
        EXPECT_FALSE(fs::exists(std::string(places.userFolder.getText()) + ".partial"));
    }
}

// The first start carries over 3 classes and "instances.cfg". After that the existence of the
// user's folder alone decides: neither the changed file, nor the new texture, nor an old place
// that appears later is looked at, and the second start logs nothing.
TEST_F(LibraryFolderTest, AFolderThatExistsIsNeverCarriedIntoAgain) {
    put(places.installFolder, {{"instances.cfg", "old instances"}});
    ASSERT_TRUE(prepareLibraryFolder(places, system));
    put(places.userFolder, {{"instances.cfg", "made since"}});
    put(places.installFolder, {{"instances.cfg", "changed in the old place"}, {"tex0005", "new there"}});
    put(virtualStore(), {{"textures.cfg", "appeared later"}});
    // Forgets the copies of the first start, so that the check below sees only those of the
    // second.
    system.copies.clear();
    clearLog();

    ASSERT_TRUE(prepareLibraryFolder(places, system));
    EXPECT_TRUE(system.copies.empty());
    EXPECT_EQ(log(), "");
    EXPECT_EQ(contents(places.userFolder), with(InstalledClasses, {{"instances.cfg", "made since"}}));
}

TEST_F(LibraryFolderTest, AnInterruptedCarryOverLeavesNoFolderAndStartsAgainWhole) {
    put(places.installFolder, {{"instances.cfg", "old instances"}, {"images/image000.jpg", "photo 0"},
                               {"images/image001.jpg", "photo 1"}});
    // The failing copy still leaves a file of that name in the ".partial" folder, as the check
    // below shows, so a file being there does not mean that it is complete.
    system.failCopyOf = "image001.jpg";
    EXPECT_FALSE(prepareLibraryFolder(places, system));
    // The folder gets its real name only once every copy has succeeded. If it appeared sooner, the
    // next start would take it for a finished library and not try again.
    EXPECT_FALSE(fs::exists(places.userFolder.getText()));
    EXPECT_TRUE(logged("The library is not set up yet; the next start tries again\n"));
    EXPECT_TRUE(fs::exists(std::string(places.userFolder.getText()) + ".partial/images/image001.jpg"));

    system.failCopyOf.clear();
    clearLog();
    // The second start begins afresh instead of going on from the leftovers, so "image001.jpg"
    // ends with its full bytes and not with what the failed copy left.
    ASSERT_TRUE(prepareLibraryFolder(places, system));
    EXPECT_TRUE(logged("Setting up \"" + std::string(places.userFolder.getText()) +
                       "\" again from the beginning: an earlier start did not finish it\n"));
    EXPECT_EQ(contents(places.userFolder),
              with(InstalledClasses, {{"instances.cfg", "old instances"}, {"images/image000.jpg", "photo 0"},
                                      {"images/image001.jpg", "photo 1"}}));
    EXPECT_FALSE(fs::exists(std::string(places.userFolder.getText()) + ".partial"));
}

// Six files of the user's lie in the install folder, among them a temporary, an unreadable and an
// archive file, and none of them may be copied or counted.
TEST_F(LibraryFolderTest, InstalledClassesAreCopiedWhenNewOrChangedAndTheUsersFilesNever) {
    // An install folder of the old layout still holds the user's files beside the classes.
    put(places.installFolder, {{"instances.cfg", "old instances"}, {"textures.cfg", "old"}, {"tex0000", "old"},
                               {"email.pfa", "old"}, {"instances.cfg.tmp", "old"}, {"textures.cfg.unreadable", "old"}});
    put(places.userFolder, {{"instances.cfg", "the user's"}, {"Jiglet.msh", "mesh"}});
    // A copy of an earlier installation's mesh: as long, but older.
    fs::path mesh = fs::path(places.userFolder.getText()) / "Jiglet.msh";
    // Both meshes hold the same 4 bytes, so only the time can tell them apart. A whole day is well
    // beyond the precision of a file system's time stamps.
    fs::last_write_time(mesh, fs::last_write_time(mesh) - std::chrono::hours(24));

    // The 3 are "Jiglet.cfg" and "helpBanner.jpg", which the user's folder lacks, and the older
    // mesh.
    EXPECT_EQ(keepClassesInStep(places, system), 3) << "Jiglet.msh has the same size but not the same time";
    EXPECT_EQ(contents(places.userFolder), with(InstalledClasses, {{"instances.cfg", "the user's"}}));
    EXPECT_TRUE(logged("Copied the installed \"Jiglet.cfg\" into \"" + std::string(places.userFolder.getText()) +
                       "\"\n"));

    system.copies.clear();
    // This holds only if a copy compares equal to its installed file in size and time; otherwise
    // every start would copy the classes again.
    EXPECT_EQ(keepClassesInStep(places, system), 0);
    EXPECT_TRUE(system.copies.empty());

    // "GoldFrame.cfg" is new, and "Jiglet.cfg" grows from 5 to 9 bytes, so its size alone gives
    // the change away, whatever the time stamps say.
    put(places.installFolder, {{"GoldFrame.cfg", "a newer installation's class"}, {"Jiglet.cfg", "class, v2"}});
    EXPECT_EQ(keepClassesInStep(places, system), 2);
    // The order of a directory listing is not fixed, so the names are sorted before they are
    // compared.
    std::sort(system.copies.begin(), system.copies.end());
    EXPECT_EQ(system.copies, (std::vector<std::string>{"GoldFrame.cfg", "Jiglet.cfg"}));
    EXPECT_EQ(readFile(std::string(places.userFolder.getText()) + "/Jiglet.cfg"), "class, v2");
}

// A source is rewritten only if it lies directly in the "images" folder of an old place or of the
// starter library, and the user's folder has a file of that name.
TEST_F(LibraryFolderTest, SourcesInTheOldPlacesPointAtTheUsersCopies) {
    put(places.userFolder, {{"images/image000.jpg", "0"}, {"images/image001.jpg", "1"}});
    Library library;
    struct Case {
        std::string source;
        std::string expected;
    };
    // The old places as the stored files spell them: another case, either separator.
    std::string windows(places.installFolder.getText());
    // The install path in capitals and with backslashes has to match the stored one, as Windows
    // paths do regardless of case and separator.
    std::string upper = windows;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    std::replace(upper.begin(), upper.end(), '/', '\\');
    const std::string own = std::string(places.userFolder.getText()) + "\\images\\";
    // The first three change. "image007.jpg" has no copy to point at, the one in "sub" must not be
    // taken for the user's "image000.jpg" by its last name alone, and the holiday picture lies
    // outside the old places.
    const Case cases[] = {
        {upper + "\\images\\image000.jpg", own + "image000.jpg"},
        {std::string(virtualStore().getText()) + "/images/image001.jpg", own + "image001.jpg"},
        {std::string(places.starterFolder.getText()) + "\\images\\image000.jpg", own + "image000.jpg"},
        {windows + "\\images\\image007.jpg", windows + "\\images\\image007.jpg"}, // no copy of the user's
        {windows + "\\images\\sub\\image000.jpg", windows + "\\images\\sub\\image000.jpg"},
        {"Z:\\photos\\holiday.jpg", "Z:\\photos\\holiday.jpg"},
    };
    for (const Case& c : cases) {
        auto* texture = new TextureDescription();
        texture->setSource(String(c.source.c_str()));
        library.textureList.append(texture);
        library.textures.put(tableKey(texture->getName()), texture);
        texture->setName(String(("tex" + std::to_string(library.textureList.getCount())).c_str()));
    }

    EXPECT_EQ(relocateSources(library, places, system), 3);
    // The list was filled in the order of the cases, so one index serves both.
    for (int i = 0; i < library.textureList.getCount(); ++i) {
        EXPECT_EQ(library.textureList[i]->getSource().getText(), cases[i].expected) << cases[i].source;
    }
    // The new sources lie in the user's folder, which is no old place, so a second run finds
    // nothing to change.
    EXPECT_EQ(relocateSources(library, places, system), 0);
}

} // namespace
