// A save of the library as one change: a power cut after any step of installing a received picture frame and
// saving, with what a disk's cache loses, leaves the library of before or the one saved, loadable by a new start;
// once the commit record is on the disk it is the one saved; and the next save leaves nothing of the cut behind.
#include "library/LibraryCommit.h"
#include "library/PictureFrameLibrary.h"
#include "tests/library/LibraryTestSupport.h"
#include "tests/library/PowerCutSystem.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace kw;
using namespace kw::wv;

namespace {

class PowerCutTest : public kw::test::LibraryTest {
protected:
    // The receiving library afresh, loaded.
    void layOut() {
        startAfresh();
        writeReceivingLibrary();
        ASSERT_TRUE(loadPictureFrames(*library, system));
    }

    // Installs and saves through the stand-in, as the installation run mode does; the power cut comes at the
    // stand-in's step or right after the save.
    void installAndSave(kw::test::PowerCutSystem& disk) {
        if (installArchive(*library, String(path("received.pfa").c_str()), disk).result == InstallResult::Installed) {
            saveDescriptions(*library, disk);
        }
        disk.cutPower();
    }

    static bool contains(const std::vector<std::string>& steps, const std::string& step) {
        return std::find(steps.begin(), steps.end(), step) != steps.end();
    }
};

TEST_F(PowerCutTest, EveryStepOfASaveLeavesTheOldOrTheNewLibrary) {
    layOut();
    const std::vector<std::string> before = kw::test::libraryState(*library);
    kw::test::PowerCutSystem uncut(path(""));
    ASSERT_EQ(installArchive(*library, String(path("received.pfa").c_str()), uncut).result, InstallResult::Installed);
    const std::vector<std::string> after = kw::test::libraryState(*library);
    ASSERT_EQ(after.size(), before.size() + 2);
    saveDescriptions(*library, uncut);
    uncut.cutPower();
    ASSERT_TRUE(contains(uncut.steps, std::string("flush ") + CommitRecordName));

    for (int cut = 0; cut <= static_cast<int>(uncut.steps.size()); ++cut) {
        layOut();
        kw::test::PowerCutSystem disk(path(""));
        disk.cutAfterSteps = cut;
        installAndSave(disk);
        SCOPED_TRACE("power cut after " + (cut > 0 ? disk.steps[cut - 1] : std::string("nothing")));

        bool whole = false;
        const std::vector<std::string> state = stateOnDisk(whole);
        EXPECT_TRUE(whole) << log();
        if (contains(disk.steps, std::string("flush ") + CommitRecordName)) {
            EXPECT_EQ(state, after);
        } else {
            EXPECT_TRUE(state == before || state == after) << ::testing::PrintToString(state);
        }

        Library next;
        next.workingDirectory = library->workingDirectory;
        ASSERT_TRUE(loadPictureFrames(next, system));
        kw::test::RecordingSystem system;
        saveDescriptions(next, system);
        for (const char* left : {CommitRecordName, "instances.cfg.tmp", "textures.cfg.tmp"}) {
            EXPECT_FALSE(std::filesystem::exists(left)) << left;
        }
        EXPECT_EQ(stateOnDisk(whole), state);
    }
}

// What a save stopped at its commit point leaves, as the Windows program finds it at start.
TEST_F(PowerCutTest, LoadingFinishesACommittedSaveAndIgnoresAnUncommittedOne) {
    struct Case {
        std::string cutAfter;
        bool saved;
    };
    for (const Case& c : {Case{std::string("flush ") + CommitRecordName, true},
                          Case{std::string("write ") + CommitRecordName, false},
                          Case{"flush textures.cfg.tmp", false}}) {
        SCOPED_TRACE(c.cutAfter);
        layOut();
        const std::vector<std::string> before = kw::test::libraryState(*library);
        const std::string instances = kw::test::readFile("instances.cfg");
        kw::test::PowerCutSystem disk(path(""));
        disk.cutAfterStep = c.cutAfter;
        installAndSave(disk);
        ASSERT_EQ(disk.steps.back(), c.cutAfter);
        const std::vector<std::string> after = kw::test::libraryState(*library);
        EXPECT_EQ(kw::test::readFile("instances.cfg"), instances);
        EXPECT_TRUE(std::filesystem::exists("instances.cfg.tmp"));
        clearLog();

        bool whole = false;
        EXPECT_EQ(stateOnDisk(whole), c.saved ? after : before);
        EXPECT_TRUE(whole);
        EXPECT_EQ(logged("Finishing the library's last save\n"), c.saved);
        EXPECT_EQ(std::filesystem::exists("instances.cfg.tmp"), !c.saved);
        EXPECT_EQ(std::filesystem::exists(CommitRecordName), c.cutAfter == "write " + std::string(CommitRecordName));
    }
}

} // namespace
