// The faults a machine has every day — a full disk, a file another program holds for a moment or for good, refused
// access, a read-only file — met while loading, editing and saving the library: the library on the disk stays whole
// (as it was, or with the edit), never smaller, and the caller learns which file failed and why.
#include "library/FileServices.h"
#include "library/LibraryEdits.h"
#include "library/LibraryWriter.h"
#include "library/PictureFrameLibrary.h"
#include "tests/library/FaultySystem.h"
#include "tests/library/LibraryTestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace kw;
using namespace kw::wv;

namespace {

// Pins the rules that decide on waiting, on treating a library file as absent and on who may
// write, then runs real loads and saves on a test folder to show those rules at work. The rule
// tests walk tables of inputs and expected answers and touch no files. The fixture tests write a
// small library, take its state with stateOnDisk(), load it, change it in memory, save it and take
// the state again. Faults come in through the system object handed to loadPictureFrames() and
// saveDescriptions(), so both must get the same one for a fault's count of tries to carry on from
// loading into saving.
TEST(FileRulesTest, OnlyAHoldIsWaitedForAndOnlyWithinTheWindow) {
    struct Case {
        FileFault fault;
        unsigned waited;
        bool retry;
    };
    // The two InUse rows around the window mark the limit: with one pause still left of
    // RetryWindowMilliseconds another try is allowed, and once the whole window has been waited it
    // is not. The faults from DiskFull down are tested at 0 waited, so their refusal comes from
    // the kind of fault and not from the time.
    const Case cases[] = {
        {FileFault::InUse, 0, true},
        {FileFault::Denied, 0, true},
        {FileFault::InUse, RetryWindowMilliseconds - RetryPauseMilliseconds, true},
        {FileFault::InUse, RetryWindowMilliseconds, false},
        {FileFault::Denied, RetryWindowMilliseconds + 1, false},
        {FileFault::DiskFull, 0, false},
        {FileFault::ReadOnly, 0, false},
        {FileFault::Missing, 0, false},
        {FileFault::Other, 0, false},
        {FileFault::None, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shouldRetry(c.fault, c.waited), c.retry) << static_cast<int>(c.fault) << " after " << c.waited;
    }
}

TEST(FileRulesTest, OnlyALibraryFileThatDoesNotExistIsTakenForNone) {
    struct Case {
        bool exists;
        FileFault read;
        LibraryFileAction action;
    };
    // Both inputs matter: Missing gives Absent only when the file was not there beforehand.
    // KeepUnread stands apart from Absent because a library taken for absent would count as empty,
    // and a later save could then replace files nobody had read.
    const Case cases[] = {
        {false, FileFault::Missing, LibraryFileAction::Absent},
        {true, FileFault::None, LibraryFileAction::Read},
        {true, FileFault::InUse, LibraryFileAction::KeepUnread},
        {true, FileFault::Denied, LibraryFileAction::KeepUnread},
        {true, FileFault::Other, LibraryFileAction::KeepUnread},
        // There a moment ago and gone when read: another program is busy with it, which is no empty library.
        {true, FileFault::Missing, LibraryFileAction::KeepUnread},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(libraryFileAction(c.exists, c.read), c.action) << c.exists << " " << static_cast<int>(c.read);
    }
}

TEST(FileRulesTest, TheToolAndTheInstallationAreTheOneWriter) {
    struct Case {
        RunMode mode;
        bool held;
        WriterAction action;
    };
    // The second value says whether this process holds the writer's place. Without it the two
    // writing modes stop in different ways, while Screensaver and Preview go on without it.
    const Case cases[] = {
        {RunMode::Configure, true, WriterAction::Proceed},
        {RunMode::Configure, false, WriterAction::ShowOtherWindow},
        {RunMode::InstallArchive, true, WriterAction::Proceed},
        {RunMode::InstallArchive, false, WriterAction::RefuseInstallation},
        {RunMode::Screensaver, false, WriterAction::Proceed},
        {RunMode::Preview, false, WriterAction::Proceed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(writerAction(c.mode, c.held), c.action) << static_cast<int>(c.mode) << " " << c.held;
    }
    // This is what lets these two modes proceed above without the writer's place: they do not
    // write the library, so they cannot collide with a writer.
    EXPECT_FALSE(writesLibrary(RunMode::Screensaver));
    EXPECT_FALSE(writesLibrary(RunMode::Preview));
}

class FaultTest : public kw::test::LibraryTest {
protected:
    // The user's edit: one more picture frame.
    void addFrame() {
        // Copies the loaded inst0000, so the library must have been loaded with that picture frame
        // in it; after a load that stopped there is nothing to dereference here.
        auto* frame = new PictureFrameDescription(*instance("inst0000"));
        frame->setName(String("inst0001"));
        frame->setComment(String("the edit"));
        // The table refuses a name it already has, so it is asked before the list is changed. A
        // failed ASSERT leaves only this helper, not the test that called it, but it does keep the
        // list from gaining a frame the table lacks.
        ASSERT_TRUE(library->instances.put(tableKey(frame->getName()), frame));
        library->instanceList.append(frame);
    }
    // Lists the working files of a save that still lie directly in the library folder: the
    // temporary copies and the commit record. An empty result means the save was either finished
    // or taken back completely.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path(""))) {
            const std::string name = entry.path().filename().string();
            // The length is tested first because size() - 4 is unsigned: for a name of three
            // characters it would wrap to a huge position and substr() would throw.
            if (name.size() > 4 && (name.substr(name.size() - 4) == ".tmp" || name == "library.commit")) {
                names.push_back(name);
            }
        }
        return names;
    }
};

// Each row goes through one whole round: new folder, load, edit, save, look at the disk. The
// faults stay in place from the load to the save, so a file that could not be read is still
// unreadable when the save is tried.
TEST_F(FaultTest, EveryFaultOfLoadingAndSavingKeepsTheLibraryWholeAndTellsTheCaller) {
    using Fault = kw::test::FaultySystem::Fault;
    // What the disk must hold after the save, which is not the same as whether the save reported
    // success: the row with textures.cfg held for good expects saved to be false and yet
    // WithTheEdit.
    enum class Disk { AsBefore, WithTheEdit };
    struct Case {
        const char* name;
        std::vector<Fault> faults;
        bool readOnlyFile;
        bool saved;
        FileFault fault;
        const char* file;
        Disk disk;
    };
    // A fault's fourth value is the number of tries that fail; left out it is -1 and never runs
    // out. With 5, the first five replacements of instances.cfg fail and the sixth goes through,
    // so that row expects a saved library and no fault.
    const Case cases[] = {
        {"full disk writing instances.cfg", {{"write", "instances.cfg.tmp", FileFault::DiskFull}}, false, false,
         FileFault::DiskFull, "instances.cfg", Disk::AsBefore},
        {"full disk writing textures.cfg", {{"write", "textures.cfg.tmp", FileFault::DiskFull}}, false, false,
         FileFault::DiskFull, "textures.cfg", Disk::AsBefore},
        {"full disk at the commit record", {{"write", "library.commit", FileFault::DiskFull}}, false, false,
         FileFault::DiskFull, "library.commit", Disk::AsBefore},
        {"a flush that fails", {{"flush", "instances.cfg.tmp", FileFault::Other}}, false, false, FileFault::Other,
         "instances.cfg", Disk::AsBefore},
        {"instances.cfg held for half a second", {{"replace", "instances.cfg", FileFault::InUse, 5}}, false, true,
         FileFault::None, "", Disk::WithTheEdit},
        {"instances.cfg held for good", {{"replace", "instances.cfg", FileFault::InUse}}, false, false,
         FileFault::InUse, "instances.cfg", Disk::AsBefore},
        {"access to instances.cfg refused for good", {{"replace", "instances.cfg", FileFault::Denied}}, false, false,
         FileFault::Denied, "instances.cfg", Disk::AsBefore},
        // Past the commit point: the caller hears of it, and the next start finishes the save.
        {"textures.cfg held for good after instances.cfg", {{"replace", "textures.cfg", FileFault::InUse}}, false,
         false, FileFault::InUse, "textures.cfg", Disk::WithTheEdit},
        {"a temporary file held a moment", {{"write", "instances.cfg.tmp", FileFault::InUse, 3}}, false, true,
         FileFault::None, "", Disk::WithTheEdit},
        {"a read-only instances.cfg", {}, true, false, FileFault::ReadOnly, "instances.cfg", Disk::AsBefore},
        {"the record not removed", {{"remove", "library.commit", FileFault::Other}}, false, true, FileFault::None, "",
         Disk::WithTheEdit},
        {"instances.cfg held a moment while loading", {{"read", "instances.cfg", FileFault::InUse, 4}}, false, true,
         FileFault::None, "", Disk::WithTheEdit},
        {"instances.cfg held for good while loading", {{"read", "instances.cfg", FileFault::InUse}}, false, false,
         FileFault::InUse, "instances.cfg", Disk::AsBefore},
        {"textures.cfg refused while loading", {{"read", "textures.cfg", FileFault::Denied}}, false, false,
         FileFault::Denied, "textures.cfg", Disk::AsBefore},
        {"a class file unreadable while loading", {{"read", "Gold Frame.cfg", FileFault::Other}}, false, false,
         FileFault::Other, "Gold Frame.cfg", Disk::AsBefore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        writeReceivingLibrary();
        bool whole = false;
        const std::vector<std::string> before = stateOnDisk(whole);
        ASSERT_TRUE(whole);
        // Made anew for each row, so neither faults nor used-up counts reach the next one.
        kw::test::FaultySystem faulty;
        for (const Fault& fault : c.faults) {
            faulty.add(fault);
        }
        // Only the first fault of a row is looked at, so a read fault has to stand first. The row
        // with the read-only file has no faults at all, hence the test for empty before the index.
        const bool loadFault = !c.faults.empty() && c.faults[0].step == "read";
        const bool loaded = loadPictureFrames(*library, faulty);
        // add() stores a copy, and the counting down happens there, so the row's own number is
        // still intact. A read fault with 4 tries is outlasted and the load succeeds; one with -1
        // makes the library read-only.
        const bool unreadable = loadFault && c.faults[0].times < 0;
        EXPECT_EQ(loaded, !unreadable);
        EXPECT_EQ(library->isReadOnly(), unreadable);
        if (unreadable) {
            EXPECT_EQ(library->instanceList.getCount(), 0);
            EXPECT_NE(std::string(library->readOnlyReason.getText()).find(c.file), std::string::npos)
                << library->readOnlyReason.getText();
        } else {
            addFrame();
        }
        // Write permission is taken away only after loading, so this row tests the save alone.
        if (c.readOnlyFile) {
            std::filesystem::permissions(path("instances.cfg"), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
        }

        const SaveResult result = saveDescriptions(*library, faulty);
        EXPECT_EQ(result.saved, c.saved);
        // After a load that stopped, the save is refused for the reason kept since loading, so its
        // text is compared with readOnlyReason instead of checking the fault and file of the
        // result.
        if (!c.saved && !unreadable) {
            EXPECT_EQ(result.fault, c.fault);
            EXPECT_EQ(std::string(result.file.getText()), c.file);
            EXPECT_FALSE(std::string(saveFailureText(result).getText()).empty());
        }
        if (unreadable) {
            EXPECT_EQ(saveFailureText(result), library->readOnlyReason);
        }
        // Asked before stateOnDisk() below, so that the failed save itself must have tidied up.
        // Rows that end WithTheEdit are left out, since a save past its commit point may still
        // have its record here.
        if (c.disk == Disk::AsBefore) {
            EXPECT_EQ(leftovers(), std::vector<std::string>()) << "a failed save leaves its temporary files";
        }
        if (c.readOnlyFile) {
            std::filesystem::permissions(path("instances.cfg"), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        }

        // stateOnDisk() is not handed the faulty system, so it sees the folder as a later start
        // without the fault would. That is how a save stopped at textures.cfg can still come out
        // with the edit.
        const std::vector<std::string> after = stateOnDisk(whole);
        EXPECT_TRUE(whole);
        if (c.disk == Disk::AsBefore) {
            EXPECT_EQ(after, before);
        } else {
            // The added frame makes exactly one more line, and the search for its comment shows
            // that the extra line is the edit and not something else.
            EXPECT_EQ(after.size(), before.size() + 1);
            EXPECT_NE(std::find_if(after.begin(), after.end(),
                                   [](const std::string& line) { return line.find("\"the edit\"") != std::string::npos; }),
                      after.end());
        }
        EXPECT_EQ(leftovers(), std::vector<std::string>());
    }
}

// A file that was read but is damaged is named and read around; one that cannot be read at all stops loading, and
// then nothing is shown half and nothing is saved or kept aside over the files.
TEST_F(FaultTest, ADamagedFileIsReadAroundAndOneThatCannotBeReadStopsLoading) {
    // The damaged class file is there in both rounds; only the hold on instances.cfg differs, so
    // every expectation written with held shows what that hold changes.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "instances.cfg held for good beside it" : "alone");
        startAfresh();
        writeReceivingLibrary();
        kw::test::writeFile("b.cfg", "PictureFrame \"B\" { Mesh }");
        bool whole = false;
        const std::vector<std::string> before = stateOnDisk(whole);
        kw::test::FaultySystem faulty;
        if (held) {
            faulty.add({"read", "instances.cfg", FileFault::InUse});
        }
        // False in both rounds, so the return value alone does not tell a damaged file from a
        // stopped load; isReadOnly() does.
        EXPECT_FALSE(loadPictureFrames(*library, faulty));
        EXPECT_EQ(library->damagedFiles, std::vector<String>{String("b.cfg")});
        EXPECT_EQ(library->isReadOnly(), held);
        EXPECT_EQ(library->keepAsideBeforeSave, !held);
        EXPECT_EQ(library->instanceList.getCount(), held ? 0 : 1);
        // The floors are the counts the load arrived at, and a later save is measured against
        // them. After a stopped load both are 0, and it is the read-only state that keeps the
        // files from being overwritten.
        EXPECT_EQ(library->frameFloor, library->instanceList.getCount());
        EXPECT_EQ(library->pictureFloor, held ? 0 : library->textures.getCount());
        const SaveResult saved = saveDescriptions(*library, faulty);
        EXPECT_EQ(saved.saved, !held);
        if (held) {
            EXPECT_EQ(stateOnDisk(whole), before);
            EXPECT_FALSE(std::filesystem::exists(path("instances.cfg.unreadable")));
        }
    }
}

// Whatever takes a picture frame or a picture out of the tables without the user deleting it, the save refuses
// to write a smaller library; a deletion by the user is saved.
TEST_F(FaultTest, ASaveNeverWritesLessThanThereIsUnlessTheUserDeletedIt) {
    writeReceivingLibrary();
    bool whole = false;
    const std::vector<std::string> before = stateOnDisk(whole);
    ASSERT_TRUE(loadPictureFrames(*library, system));
    // TakenBack removes the frame without counting it as the user's deletion. The library had one
    // frame when loaded and now has none, so the save must refuse.
    removePictureFrame(*library, library->instanceList[0], Removal::TakenBack);
    const SaveResult lost = saveDescriptions(*library, system);
    EXPECT_FALSE(lost);
    EXPECT_GT(saveFailureText(lost).getLength(), 0);
    EXPECT_EQ(stateOnDisk(whole), before);

    // Nothing else changes between the two saves: noting the deletion is what makes the same
    // smaller library acceptable.
    library->noteDeletedFrame();
    EXPECT_TRUE(saveDescriptions(*library, system));
    EXPECT_EQ(stateOnDisk(whole).size(), before.size() - 1);
}

} // namespace
