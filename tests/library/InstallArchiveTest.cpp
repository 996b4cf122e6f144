// Installing a received picture frame archive: fresh names, the picture's copies, the missing-class question and
// every way an archive can be unusable.
#include "library/PictureFrameLibrary.h"
#include "foundation/Util.h"
#include "tests/library/LibraryTestSupport.h"

#include "BuildSettings.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

using namespace kw;
using namespace kw::wv;
using kw::test::readFile;
using kw::test::writeFile;

namespace {

// Installs small archives into a small library and checks the tables, the lists, the files on disk
// and what the user was asked or told. SetUp() writes and loads the recipient's library and then
// puts a valid archive, received.pfa, beside it, so a test can install at once. Tests of the bare
// installation call installArchive() through install(), while those of the boxes, the saving and
// the current frame go through runInstallation(). The recording system keeps questions, messages
// and opened addresses across calls, so tests that count them in a loop replace it at the start of
// each round.
const char* const Picture = "\xff\xd8 picture bytes \xff\xd9";

// The pictures leave a gap at tex0001 on purpose: the first free picture name is then tex0001 and
// the next tex0003, which shows that names are chosen by looking for a free one and not by
// counting the pictures.
class InstallArchiveTest : public kw::test::LibraryTest {
protected:
    // The recipient's library: the class, pictures tex0000 and tex0002, one picture frame.
    void SetUp() override {
        // The base class has to set up first, since the files below are written by bare names and
        // the library is loaded from the same folder.
        LibraryTest::SetUp();
        writeFile("Gold Frame.cfg", kw::test::classText("Gold Frame"));
        writeFile("textures.cfg", kw::test::textureText("tex0000", "Beach") + kw::test::textureText("tex0002", "Dog"));
        writeFile("instances.cfg", kw::test::instanceText("Gold Frame", "inst0000"));
        ASSERT_TRUE(loadPictureFrames(*library, system));
        writeReceived("received.pfa", "Gold Frame");
    }

    // A sender's archive as the mail writes it: the instance enciphered, its face picture beside it.
    void writeReceived(const char* name, const char* className) {
        // The sender's name inst0007 is free in the recipient's library, so a test can tell a
        // newly given name from one simply taken over.
        const std::string text = kw::test::instanceText(className, "inst0007", "from a friend");
        writeArchive(name, {{"instance", encipheredText([&](std::ostream& out) { out << text; })},
                            {"texture", Picture}});
    }

    // Drops the reason and keeps only the result; tests that need the reason call installArchive()
    // themselves.
    InstallResult install(const char* name = "received.pfa") {
        return installArchive(*library, String(path(name).c_str()), system).result;
    }

    // Names every regular file below the library folder, relative to it, so that two sets can be
    // compared before and after an installation. Folders are skipped, so an empty one makes no
    // difference.
    std::set<std::string> folderFiles() const {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path(""))) {
            if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(path("")).generic_string());
        }
        return files;
    }

    // Builds the name in the form the library stores, with backslashes; a test that opens the file
    // passes it through Path first. The number gets at least three digits, so 0 gives
    // image000.jpg, and the ten digits of 2000000000 still fit: 13 characters before them, 4 after
    // and the closing zero make 28 of the 32.
    std::string image(int number) const {
        char name[32];
        std::snprintf(name, sizeof name, "\\images\\image%03d.jpg", number);
        return library->workingDirectory.getText() + std::string(name);
    }
};

TEST_F(InstallArchiveTest, AddsThePictureFrameUnderFreshNames) {
    // ASSERT and not EXPECT, because the lines below use the objects that only a successful
    // installation creates.
    ASSERT_EQ(install(), InstallResult::Installed);

    TextureDescription* picture = texture("tex0001");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getComment(), "None");
    EXPECT_EQ(picture->getSource(), image(0).c_str());
    EXPECT_EQ((std::vector<int>{picture->getX1(), picture->getY1(), picture->getX2(), picture->getY2()}),
              (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(library->textureList[library->textureList.getCount() - 1], picture);
    // The picture's bytes are stored twice, as the library's own texture file and as the image
    // that the texture names as its source.
    EXPECT_EQ(readFile("tex0001"), Picture);
    EXPECT_EQ(readFile(Path(image(0).c_str()).getText()), Picture);
    // The instance text was only a step on the way.
    EXPECT_FALSE(std::filesystem::exists(path("instance")));

    PictureFrameDescription* frame = instance("inst0001");
    ASSERT_NE(frame, nullptr);
    // The name the sender used must not appear, even though it was free here.
    EXPECT_EQ(instance("inst0007"), nullptr);
    EXPECT_EQ(library->instanceList[library->instanceList.getCount() - 1], frame);
    EXPECT_EQ(frame->getClassName(), "Gold Frame");
    EXPECT_EQ(frame->getComment(), "from a friend");
    // In the received instance the face has to be pointed at the picture's new name; otherwise the
    // frame would show whatever picture the recipient has under the sender's name.
    String face;
    EXPECT_TRUE(frame->getMaterialTexture(String("face"), face));
    EXPECT_EQ(face, "tex0001");
    Color body{};
    EXPECT_TRUE(frame->getMaterialColor(String("body"), body));
    EXPECT_EQ(body.r, 255);
    EXPECT_TRUE(logged("instances.getCount() = 1\n"));
    EXPECT_TRUE(system.questions.empty());
}

TEST_F(InstallArchiveTest, SecondInstallTakesTheNextNames) {
    // The same archive twice is no duplicate: each installation makes its own frame and picture.
    // The first takes tex0001, image000 and inst0001; tex0002 was there already, so the second
    // gets tex0003, image001 and inst0002.
    ASSERT_EQ(install(), InstallResult::Installed);
    ASSERT_EQ(install(), InstallResult::Installed);
    ASSERT_NE(texture("tex0003"), nullptr);
    EXPECT_EQ(texture("tex0003")->getComment(), "None 2");
    EXPECT_EQ(texture("tex0003")->getSource(), image(1).c_str());
    EXPECT_NE(instance("inst0002"), nullptr);
}

// tex0001 is no picture of the library, but its file is still there: a picture frame saved with it (by a save that
// never finished) must not show the stranger's picture.
TEST_F(InstallArchiveTest, PictureFilesOnDiskKeepTheirNames) {
    writeFile("tex0001", "a picture of an unfinished save");
    // tex0001 is passed over because of its file and tex0002 because of its entry, which leaves
    // tex0003.
    ASSERT_EQ(install(), InstallResult::Installed);
    EXPECT_EQ(texture("tex0001"), nullptr);
    ASSERT_NE(texture("tex0003"), nullptr);
    EXPECT_EQ(readFile("tex0003"), Picture);
    EXPECT_EQ(readFile("tex0001"), "a picture of an unfinished save");
}

TEST_F(InstallArchiveTest, TakenImageNamesLeadToTenRandomNumbers) {
    std::filesystem::create_directories("images");
    // Takes image000 to image089, after which the installation turns to random numbers.
    for (int n = 0; n < 90; ++n) {
        writeFile(Path(image(n).c_str()).getText(), "taken");
    }
    int random[10];
    // Seeding with a known number and drawing from the same range foretells the numbers the
    // installation will try. This holds only while the installation draws in the same range and
    // makes no other draw before them; a change to either breaks the test.
    Util::seedRandom(1234);
    for (int& n : random) {
        n = Util::random(100, 2000000000);
    }
    // Nine of the ten are taken, so only the last try can succeed.
    for (int i = 0; i < 9; ++i) {
        writeFile(Path(image(random[i]).c_str()).getText(), "taken");
    }

    // The draws above moved the generator on, so it is seeded again to make the installation start
    // from the first of the foretold numbers.
    Util::seedRandom(1234);
    ASSERT_EQ(install(), InstallResult::Installed);
    EXPECT_EQ(texture("tex0001")->getSource(), image(random[9]).c_str());

    // Now the tenth is taken as well. The installation gives up instead of overwriting an image,
    // and tex0003, the name its picture would have had, must not stay in the table.
    writeFile(Path(image(random[9]).c_str()).getText(), "taken");
    Util::seedRandom(1234);
    EXPECT_EQ(install(), InstallResult::NotInstalled);
    EXPECT_EQ(texture("tex0003"), nullptr);
}

// Neither installed nor in the archive: the question names the class and says who can help; Yes opens the user
// guide, and nothing is installed either way.
TEST_F(InstallArchiveTest, MissingClassNamesItAndOffersTheGuide) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        // A new recorder for each answer, so that exactly one question and no address from the
        // round before are counted.
        system = kw::test::RecordingSystem();
        system.answerYes = yes;
        system.guide = "C:\\windows\\Orbenta\\Zintaro.html";
        writeReceived("stranger.pfa", "Silver Frame");

        // The result is ClassMissing for both answers: Yes only opens the guide and does not
        // change what the installation reports.
        EXPECT_EQ(runInstallation(*library, String(path("stranger.pfa").c_str()), system),
                  InstallResult::ClassMissing);
        ASSERT_EQ(system.questions.size(), 1u);
        EXPECT_EQ(system.questions[0].caption, "Missing Picture Frame");
        EXPECT_EQ(system.questions[0].text, missingClassText(String("Silver Frame")).getText());
        EXPECT_NE(system.questions[0].text.find("\"Silver Frame\""), std::string::npos);
        EXPECT_NE(system.questions[0].text.find("send it again from a current Zintaro"), std::string::npos);
        EXPECT_EQ(system.addresses, yes ? std::vector<std::string>{system.guide} : std::vector<std::string>{});
        EXPECT_TRUE(system.messages.empty());
        // The counts are those of SetUp(), and tex0001 is the file the picture would have been
        // written to, so its absence shows that the question leaves nothing behind.
        EXPECT_EQ(library->instances.getCount(), 1);
        EXPECT_EQ(library->textures.getCount(), 2);
        EXPECT_FALSE(std::filesystem::exists(path("tex0001")));
    }
}

// A build that names a download page offers it, with the class name encoded.
TEST_F(InstallArchiveTest, ABuildsDownloadPageGetsTheEncodedClassName) {
    struct Case {
        const char* className;
        bool yes;
        const char* encoded; // null: nothing opened
    };
    // A space becomes an underscore, while characters with a meaning in an address become a
    // percent sign and two hex digits. The percent sign is itself encoded, so "5%" turns into
    // "5%25" and cannot be read as the start of another code.
    const Case cases[] = {
        {"Silver Frame", true, "Silver_Frame"},
        {"A&B \"x\" 5% a/b", true, "A%26B_%22x%22_5%25_a%2Fb"},
        {"Silver Frame", false, nullptr},
    };
    const String page("http://www.vendor.example/download.php?_pictureFrame=");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        system = kw::test::RecordingSystem();
        system.answerYes = c.yes;
        // Lets the opening of the address fail, so that the log line about the shell is reached
        // when the answer is Yes.
        system.opens = false;
        clearLog();
        askAboutMissingClass(String(c.className), page, system);
        ASSERT_EQ(system.questions.size(), 1u);
        EXPECT_EQ(system.questions[0].text, std::string("You don't have the picture frame \"") + c.className +
                                                "\" needed\nWould you like to go get it?");
        if (c.encoded != nullptr) {
            EXPECT_EQ(system.addresses, std::vector<std::string>{std::string(page.getText()) + c.encoded});
            EXPECT_TRUE(logged("The shell reported that \"" + system.addresses[0] +
                               "\" could not be opened; this might not be the case though\n"));
        } else {
            EXPECT_TRUE(system.addresses.empty());
        }
    }
    // The ends of the byte range: a tab needs its leading zero (%09), and the byte E9, negative
    // where char is signed, must still give two digits and not a sign-extended number.
    EXPECT_EQ(std::string(downloadAddress(page, String("a\tb\xe9?#")).getText()),
              std::string(page.getText()) + "a%09b%E9%3F%23");
}

TEST_F(InstallArchiveTest, UnusableArchivesAreNotInstalled) {
    const std::vector<std::string> archives = writeUnusableArchives("received.pfa");
    // Taken after the archives are written, so they belong to the expected set and anything
    // further comes from an installation.
    const std::set<std::string> files = folderFiles();
    // All archives go through the same library without a reload, so something one of them left in
    // the tables would also show in the rounds after it.
    for (const std::string& name : archives) {
        SCOPED_TRACE(name);
        EXPECT_EQ(install(name.c_str()), InstallResult::NotInstalled);
        // No file extracted from it is left in the library folder (the "images" folder may be made).
        EXPECT_EQ(folderFiles(), files);
        EXPECT_EQ(library->instances.getCount(), 1);
        EXPECT_EQ(library->instanceList.getCount(), 1);
        EXPECT_EQ(library->textureList.getCount(), 2);
    }
    // The log is not cleared in the loop, so these lines may come from whichever of the archives
    // caused them.
    EXPECT_TRUE(logged("instances.getCount() = 0\n"));
    EXPECT_TRUE(logged("parse error \""));
    EXPECT_TRUE(system.questions.empty());
}

// Every way an archive fails names its reason, in the outcome and in the one box the user sees.
TEST_F(InstallArchiveTest, EveryFailureNamesItsReason) {
    writeUnusableArchives("received.pfa");
    std::filesystem::create_directory(path("folder.pfa"));
    // The damaged archives are made from a valid one, so each differs from it in one respect:
    // header.pfa ends after 6 bytes, while version.pfa keeps its full length and has only the byte
    // at offset 7 changed.
    const std::string whole = readFile("received.pfa");
    writeFile("header.pfa", whole.substr(0, 6));
    std::string version = whole;
    version[7] = 0x40;
    writeFile("version.pfa", version);
    writeFile("nothing.pfa", "");
    // Each text is only the beginning of what the user sees, with %s standing for the archive's
    // full path. An empty file counts as cut short, not as a foreign file.
    const struct Case {
        const char* archive;
        InstallReason reason;
        const char* says;
    } cases[] = {
        {"absent.pfa", InstallReason::Unreadable, "The file \"%s\" cannot be read."},
        {"folder.pfa", InstallReason::Unreadable, "The file \"%s\" cannot be read."},
        {"text.pfa", InstallReason::NotAnArchive, "\"%s\" is no Zintaro picture frame archive."},
        {"version.pfa", InstallReason::NotAnArchive, "\"%s\" is no Zintaro picture frame archive."},
        {"truncated.pfa", InstallReason::CutShort, "The archive \"%s\" is cut short"},
        {"header.pfa", InstallReason::CutShort, "The archive \"%s\" is cut short"},
        {"nothing.pfa", InstallReason::CutShort, "The archive \"%s\" is cut short"},
        {"noInstance.pfa", InstallReason::NoPictureFrame, "The archive \"%s\" holds no picture frame"},
        {"noTexture.pfa", InstallReason::NoPictureFrame, "The archive \"%s\" holds no picture frame"},
        {"empty.pfa", InstallReason::NoPictureFrame, "The archive \"%s\" holds no picture frame"},
        {"broken.pfa", InstallReason::NoPictureFrame, "The archive \"%s\" holds no picture frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        system = kw::test::RecordingSystem();
        const String file(path(c.archive).c_str());
        // The first call gives the reason and the second the box. Both use the same recorder, so
        // the single message expected below also shows that installArchive() itself puts up no
        // box.
        EXPECT_EQ(installArchive(*library, file, system).reason, c.reason);
        EXPECT_EQ(runInstallation(*library, file, system), InstallResult::NotInstalled);
        ASSERT_EQ(system.messages.size(), 1u);
        String says;
        says.format(c.says, file.getText());
        // rfind() from position 0 can match only at the very start, so this asks whether the
        // message begins with the text and allows more to follow.
        EXPECT_EQ(system.messages[0].text.rfind(std::string("Zintaro picture frame was not installed\n") +
                                                    says.getText(), 0), 0u)
            << system.messages[0].text;
        EXPECT_TRUE(logged(std::string("Installing \"") + file.getText() + "\": " + system.messages[0].text + "\n"));
    }
    EXPECT_EQ(library->instances.getCount(), 1);
}

// Writing the library fails in two ways a user can act on: a full disk, and a folder that cannot be written.
TEST_F(InstallArchiveTest, WriteFailuresNameTheDiskOrTheLibrary) {
    EXPECT_EQ(writeFailure(fileFaultOf(ENOSPC)), InstallReason::DiskFull);
    // Everything but the full disk falls to the library, including 0, where no error number was
    // given at all.
    for (int error : {EACCES, EROFS, EPERM, EIO, 0}) {
        EXPECT_EQ(writeFailure(fileFaultOf(error)), InstallReason::LibraryNotWritable) << error;
    }
    // Used only to compose the messages; no such folder needs to exist.
    const String folder("C:\\Users\\me\\AppData\\Roaming\\Orbenta\\pictureFrames");
    EXPECT_EQ(std::string(installMessage(InstallOutcome::failed(InstallReason::DiskFull, String("a.pfa")), folder)
                              .getText()),
              std::string("Zintaro picture frame was not installed\nThe disk is full: there is no room for it in the "
                          "library \"") + folder.getText() + "\".");
    EXPECT_EQ(std::string(installMessage(InstallOutcome::failed(InstallReason::LibraryNotWritable, String("a.pfa")),
                                         folder).getText()),
              std::string("Zintaro picture frame was not installed\nThe library \"") + folder.getText() +
                  "\" cannot be written.");
    // The third value is the detail of the failure. It is put after the colon and given its full
    // stop by the message, so callers hand it over without one.
    EXPECT_EQ(std::string(installMessage(InstallOutcome::failed(InstallReason::ClassNotInstalled, String("Jiglet"),
                                                                String("its mesh \"J.msh\" cannot be read")),
                                         folder).getText()),
              "Zintaro picture frame was not installed\nIts picture frame class \"Jiglet\" came with it but cannot be "
              "installed: its mesh \"J.msh\" cannot be read.");
}

TEST_F(InstallArchiveTest, FullNameTablesFailTheInstallation) {
    for (const char* table : {"textures", "instances"}) {
        SCOPED_TRACE(table);
        // Each round loads the library anew, so the table filled in the first is not still full in
        // the second.
        newRecord();
        ASSERT_TRUE(loadPictureFrames(*library, system));
        // Four digits allow the names 0000 to 9999, so 10000 entries leave no free one. Only the
        // tables are filled, not the lists.
        for (int i = 0; i < 10000; ++i) {
            String name;
            if (std::string(table) == "textures") {
                name.format("tex%04d", i);
                auto* t = new TextureDescription();
                t->setName(name);
                // The key points at the name inside the object itself, so the object must live as
                // long as its entry. The table refuses names that SetUp() already gave, such as
                // tex0000 and tex0002; those new objects are not in it and are deleted here.
                if (!library->textures.put(const_cast<String*>(&t->getName()), t)) {
                    delete t;
                }
            } else {
                name.format("inst%04d", i);
                auto* d = new PictureFrameDescription();
                d->setName(name);
                if (!library->instances.put(const_cast<String*>(&d->getName()), d)) {
                    delete d;
                }
            }
        }
        // Counted after the filling: 10000 in the first round, 2 in the second. In the second
        // there is room for the picture but not for the frame, and the unchanged count shows that
        // no picture is left without its frame.
        const int textures = library->textures.getCount();
        EXPECT_EQ(install(), InstallResult::NotInstalled);
        EXPECT_EQ(library->instances.getCount(), std::string(table) == "instances" ? 10000 : 1);
        EXPECT_EQ(library->textures.getCount(), textures);
    }
}

TEST_F(InstallArchiveTest, InstallationModeTellsTheUserSavesAndMakesTheNewFrameCurrent) {
    ASSERT_EQ(runInstallation(*library, String(path("received.pfa").c_str()), system), InstallResult::Installed);
    EXPECT_EQ(system.messages, (std::vector<kw::test::RecordingSystem::Box>{
                                   {"Zintaro picture frame was successfully installed", "Zintaro"}}));
    // The new frame is appended to the list, so the last index is the one that must have become
    // current.
    EXPECT_EQ(library->currentIndex, library->instanceList.getCount() - 1);
    EXPECT_EQ(library->instanceList[library->currentIndex], instance("inst0001"));
    // The setting keeps the frame's name and not its index.
    EXPECT_EQ(system.texts.at(kw::test::RecordingSystem::valueName(String("Software\\Orbenta\\Zintaro"),
                                                                   String("currentPictureFrame"))),
              "inst0001");
    EXPECT_EQ(readFile("instances.cfg").substr(0, 4), "kwcr");
    // A second library read from the same folder shows that the installation reached the disk and
    // not just the tables: one frame and one more make 2, two pictures and one more make 3.
    Library reread;
    reread.workingDirectory = library->workingDirectory;
    ASSERT_TRUE(loadPictureFrames(reread, system));
    EXPECT_EQ(reread.instances.getCount(), 2);
    EXPECT_EQ(reread.textures.getCount(), 3);

    system = kw::test::RecordingSystem();
    // The file's bytes are kept to show that a failed installation does not write the library
    // again.
    const std::string saved = readFile("instances.cfg");
    EXPECT_EQ(runInstallation(*library, String(path("absent.pfa").c_str()), system), InstallResult::NotInstalled);
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].text.rfind("Zintaro picture frame was not installed\nThe file \"", 0), 0u);
    EXPECT_EQ(readFile("instances.cfg"), saved);
}

} // namespace
