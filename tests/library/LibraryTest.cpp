// Loading the library from the working directory, and writing it back without ever losing the previous files.
#include "library/PictureFrameLibrary.h"
#include "foundation/Dar.h"
#include "foundation/Util.h"
#include "tests/library/LibraryTestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace kw;
using namespace kw::wv;
using kw::test::readFile;
using kw::test::writeFile;

namespace {

// The files of the folder in the order the library sees them.
std::vector<std::string> listing() {
    // The paths come back as pointers that this function has to free, so each one is copied into a
    // string and then deleted in the same turn of the loop.
    Dar<Path*> entries;
    Util::listDirectory(Path("."), entries);
    std::vector<std::string> names;
    for (int i = 0; i < entries.getCount(); ++i) {
        names.push_back(entries[i]->getText());
        delete entries[i];
    }
    return names;
}

// Gathers the file names from the log in the order they were logged. A name starts right after the
// marker's opening quote and runs to the next quote: with the 40-character marker at position 0,
// the name "a.cfg" starts at 40, its closing quote is at 45, and five characters are taken.
std::vector<std::string> parsedFiles(const std::string& log) {
    std::vector<std::string> files;
    const std::string marker = "Successfully parsed configuration file \"";
    for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
        size_t start = at + marker.size();
        files.push_back(log.substr(start, log.find('"', start) - start));
    }
    return files;
}

class LoadTest : public kw::test::LibraryTest {};

// The order of the folder listing isn't fixed by the test, so the expected order of the class and
// texture files is taken from the same listing the library uses.
TEST_F(LoadTest, ParsesClassFilesAndTexturesInListingOrderThenInstancesOnce) {
    writeFile("a.cfg", kw::test::classText("A"));
    writeFile("textures.cfg", kw::test::textureText("tex0000"));
    writeFile("instances.cfg", kw::test::instanceText("A", "inst0000"));
    writeFile("notes.txt", "not a configuration file");

    std::vector<std::string> expected;
    for (const std::string& name : listing()) {
        // The instances file is passed over here and added once after the loop. A load that parsed
        // it in its listing place as well, or parsed notes.txt, would give a different sequence.
        if (name == "a.cfg" || name == "textures.cfg") {
            expected.push_back(name);
        }
    }
    expected.push_back("instances.cfg");

    EXPECT_TRUE(loadPictureFrames(*library, system));
    EXPECT_EQ(parsedFiles(log()), expected);
    ASSERT_EQ(library->instanceList.getCount(), 1);
    // The pointers are compared, not the contents: the list has to hold the very object that the
    // table finds under the name.
    EXPECT_EQ(library->instanceList[0], instance("inst0000"));
    ASSERT_EQ(library->textureList.getCount(), 1);
    EXPECT_EQ(library->textureList[0], texture("tex0000"));
    EXPECT_FALSE(library->keepAsideBeforeSave);
}

// The names are written in the order 3, 0, 2, 1, which is neither rising nor falling, so that a
// list kept in file order is unlikely to match the table's own order by chance.
TEST_F(LoadTest, ListsFollowTheTablesNotTheFile) {
    writeFile("a.cfg", kw::test::classText("A"));
    std::string instances;
    for (const char* name : {"inst0003", "inst0000", "inst0002", "inst0001"}) {
        instances += kw::test::instanceText("A", name);
    }
    writeFile("instances.cfg", instances);
    ASSERT_TRUE(loadPictureFrames(*library, system));

    std::vector<PictureFrameDescription*> tableOrder;
    PictureFrameDescription* d = nullptr;
    // getValue returns false once the iterator is past the last entry, which ends the loop. The
    // table is walked without being changed, so its order stays comparable with the list's.
    for (auto it = library->instances.getIterator(); it.getValue(d); it.next()) {
        tableOrder.push_back(d);
    }
    std::vector<PictureFrameDescription*> listOrder(library->instanceList.getData(),
                                                    library->instanceList.getData() +
                                                        library->instanceList.getCount());
    EXPECT_EQ(listOrder, tableOrder);
}

// A library without an instances file still loads: the log mentions the file, but the result is
// true, the class is there and nothing is marked to be kept aside.
TEST_F(LoadTest, MissingInstancesFileIsNoFailure) {
    writeFile("a.cfg", kw::test::classText("A"));
    EXPECT_TRUE(loadPictureFrames(*library, system));
    EXPECT_TRUE(logged("ConfigurationParser couldn't read file \"instances.cfg\"\n"));
    EXPECT_EQ(library->classes.getCount(), 1);
    EXPECT_FALSE(library->keepAsideBeforeSave);
}

// A damaged file is named and left out: the player shows the rest of the library, and the first save keeps the
// damaged file aside.
TEST_F(LoadTest, ABrokenFileIsNamedAndTheRestIsRead) {
    struct Case {
        const char* broken;
        const char* content;
        int frames; // of the rest
    };
    // In the first case an extra class file is damaged and the frame from the good instances file
    // remains. In the second the entry before the damaged one is kept, giving 1. In the third the
    // damaged entry is the first, giving 0.
    for (const Case& c : {Case{"b.cfg", "PictureFrame \"B\" { Mesh }", 1},
                          Case{"instances.cfg",
                               "PictureFrameInstance \"A\" \"inst0000\" { }\n"
                               "PictureFrameInstance \"A\" \"x\" { Color }",
                               1},
                          Case{"instances.cfg", "PictureFrameInstance \"A\" \"inst0000\" { Color }", 0}}) {
        SCOPED_TRACE(c.broken);
        // The first case leaves b.cfg behind. If it stayed, the later cases would have two damaged
        // files, and the check for exactly one name would fail.
        std::filesystem::remove("b.cfg");
        clearLog();
        // A fresh record is needed because frames and damaged file names from the case before
        // would otherwise still be in it when the counts are checked.
        newRecord();
        writeFile("a.cfg", kw::test::classText("A"));
        writeFile("instances.cfg", kw::test::instanceText("A", "inst0000"));
        writeFile("textures.cfg", kw::test::textureText("tex0000"));
        // Written last on purpose: for instances.cfg it replaces the good file from above, while
        // b.cfg is added beside the good files.
        writeFile(c.broken, c.content);

        EXPECT_FALSE(loadPictureFrames(*library, system));
        EXPECT_EQ(library->damagedFiles, std::vector<String>{String(c.broken)});
        EXPECT_EQ(library->instanceList.getCount(), c.frames);
        EXPECT_EQ(library->textureList.getCount(), 1);
        // One damaged file is enough to set this flag for the library, even though the remaining
        // files were read.
        EXPECT_TRUE(library->keepAsideBeforeSave);
        EXPECT_TRUE(logged("\nCouldn't parse configuration file \"")) << log();
        EXPECT_TRUE(logged(std::string("The library file \"") + c.broken +
                           "\" is damaged; the rest of the library is read without it\n"))
            << log();
    }
}

class SaveTest : public kw::test::LibraryTest {
protected:
    // A library of one class, two instances and two pictures, loaded from plain files.
    void loadSample() {
        writeFile("a.cfg", kw::test::classText("A"));
        // After the C++ escapes the file holds Beach \"2019\" with its backslashes, and the parser
        // turns that into Beach "2019". The second comment does the same for a backslash. Both
        // characters need escaping again when the library is saved.
        writeFile("textures.cfg", kw::test::textureText("tex0000", "Beach \\\"2019\\\"") +
                                      kw::test::textureText("tex0001", "C:\\\\photos"));
        writeFile("instances.cfg", kw::test::instanceText("A", "inst0000", "first") +
                                       kw::test::instanceText("A", "inst0001", "second"));
        ASSERT_TRUE(loadPictureFrames(*library, system));
    }
};

TEST_F(SaveTest, WritesBothFilesEncipheredAndReadsThemBack) {
    loadSample();
    saveDescriptions(*library, system);

    for (const char* name : {"instances.cfg", "textures.cfg"}) {
        std::string bytes = readFile(name);
        // A saved file starts with these four bytes, and the keyword Comment, which the plain
        // sample contains, can no longer be found in it. The sample files were plain text, so this
        // also shows that they were replaced.
        EXPECT_EQ(bytes.substr(0, 4), "kwcr") << name;
        EXPECT_EQ(bytes.find("Comment"), std::string::npos) << name << " is not enciphered";
        EXPECT_FALSE(std::filesystem::exists(std::string(name) + ".tmp"));
    }

    // A second record loads the same folder, so the checks below see what reached the files and
    // not what the first record still has in memory.
    Library reread;
    reread.workingDirectory = library->workingDirectory;
    ASSERT_TRUE(loadPictureFrames(reread, system));
    ASSERT_EQ(reread.instances.getCount(), 2);
    ASSERT_EQ(reread.textures.getCount(), 2);
    for (int i = 0; i < library->instanceList.getCount(); ++i) {
        PictureFrameDescription* before = library->instanceList[i];
        PictureFrameDescription* after = nullptr;
        ASSERT_TRUE(reread.instances.get(before->getName().getText(), after));
        EXPECT_EQ(after->getComment(), before->getComment());
        String face;
        EXPECT_TRUE(after->getMaterialTexture(String("face"), face));
        // The sample has no picture called tex0042. The name a frame gives for its face has to
        // survive the save even when no such picture is in the library.
        EXPECT_EQ(face, "tex0042");
    }
    TextureDescription* beach = nullptr;
    ASSERT_TRUE(reread.textures.get("tex0000", beach));
    EXPECT_EQ(beach->getComment(), "Beach \"2019\"");
    EXPECT_EQ(beach->getSource(), "photo.jpg");
    // The sample's crop is 1 2 3 4, and X2 is its third number.
    EXPECT_EQ(beach->getX2(), 3);
}

// Each case loads the sample, then makes replacing or writing instances.cfg fail in its own way.
// Afterwards the old bytes must be unchanged, the matching log line present and the temporary file
// gone.
TEST_F(SaveTest, FailedWriteKeepsThePreviousFile) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; what they change
        // is either the file itself or the system passed in.
        void (*arrange)(kw::test::RecordingSystem&);
        const char* logLine;
    };
    const Case cases[] = {
        {"read-only file",
         [](kw::test::RecordingSystem&) {
             std::filesystem::permissions("instances.cfg", std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_write |
                                                               std::filesystem::perms::others_write,
                                          std::filesystem::perm_options::remove);
         },
         "Couldn't replace instances.cfg; the previous file is kept\n"},
        {"refused rename", [](kw::test::RecordingSystem& s) { s.refuseReplace = true; },
         "Couldn't replace instances.cfg; the previous file is kept\n"},
        {"full disk", [](kw::test::RecordingSystem& s) { s.diskFull = true; },
         "Couldn't write instances.cfg; the previous file is kept\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder name is copied out first, since the record that holds it is destroyed on the
        // next line.
        const String folder = library->workingDirectory;
        library = std::make_unique<Library>();
        library->workingDirectory = folder;
        // A new system clears the refuseReplace and diskFull switches of the case before; left on,
        // they would make a later case fail for the wrong reason.
        system = kw::test::RecordingSystem();
        std::filesystem::remove("textures.cfg");
        // loadSample writes instances.cfg again, so the file must be writable before that call.
        if (std::filesystem::exists("instances.cfg")) {
            std::filesystem::permissions("instances.cfg", std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        }
        loadSample();
        const std::string before = readFile("instances.cfg");
        // The obstacle is put up only after the sample is written and loaded. A read-only
        // instances.cfg set up earlier would get in the way of writing the sample itself.
        c.arrange(system);
        clearLog();

        saveDescriptions(*library, system);
        EXPECT_EQ(readFile("instances.cfg"), before);
        EXPECT_TRUE(logged(c.logLine)) << log();
        EXPECT_FALSE(std::filesystem::exists("instances.cfg.tmp"));
        std::filesystem::permissions("instances.cfg", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
}

// Either file alone would make a library of two saves: the other one is kept too.
TEST_F(SaveTest, UnopenableTemporaryFileIsLoggedAndNeitherFileReplaced) {
    loadSample();
    // Both files are remembered, because the test is about the pair: only the temporary name of
    // instances.cfg is blocked, yet textures.cfg has to keep its old bytes too.
    const std::string instances = readFile("instances.cfg");
    const std::string textures = readFile("textures.cfg");
    std::filesystem::create_directory("instances.cfg.tmp"); // no file can be opened under that name
    saveDescriptions(*library, system);
    EXPECT_TRUE(logged("Couldn't open instances.cfg\n"));
    EXPECT_EQ(readFile("instances.cfg"), instances);
    EXPECT_EQ(readFile("textures.cfg"), textures);
    // Whatever was prepared for textures.cfg must be cleared away as well when the save is given
    // up.
    EXPECT_FALSE(std::filesystem::exists("textures.cfg.tmp"));
}

// Empty or zeros is what a power cut leaves of a file whose bytes never reached the disk: beside pictures such a
// file is an unreadable library, kept aside by the next save, not one without picture frames.
TEST_F(SaveTest, BlankLibraryFileBesidePicturesIsKeptAsideNotTakenForNoPictureFrames) {
    struct Case {
        const char* blank;
        // A std::string carries its length, so 4096 zero bytes stay 4096 bytes; a C string would
        // end at the first zero and look empty.
        std::string bytes;
        bool pictures;
    };
    const Case cases[] = {
        {"instances.cfg", "", true},
        {"instances.cfg", std::string(4096, '\0'), true},
        {"textures.cfg", "", true},
        {"textures.cfg", std::string(300, '\0'), true},
        {"instances.cfg", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.blank) + (c.bytes.empty() ? " empty" : " zeros") +
                     (c.pictures ? "" : " without pictures"));
        // The folder is emptied as well as the record. A leftover instances.cfg.unreadable from
        // one case would push the next kept copy to another name, and the check on ".unreadable"
        // would read the old one.
        startAfresh();
        clearLog();
        writeFile("a.cfg", kw::test::classText("A"));
        writeFile("textures.cfg", kw::test::textureText("tex0000"));
        writeFile("instances.cfg", kw::test::instanceText("A", "inst0000"));
        // What differs in the last case is this picture file in the folder. textures.cfg still
        // names tex0000 there, but without the file an empty instances.cfg loads as a library with
        // no picture frames.
        if (c.pictures) {
            writeFile("tex0000", "a picture");
        }
        // Overwrites one of the two good files written above, so the other one is intact and
        // damagedFiles must name just the blank one.
        writeFile(c.blank, c.bytes);

        const bool loaded = loadPictureFrames(*library, system);
        if (!c.pictures) {
            EXPECT_TRUE(loaded);
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(library->keepAsideBeforeSave);
        EXPECT_EQ(library->damagedFiles, std::vector<String>{String(c.blank)});
        EXPECT_TRUE(logged(std::string("The library file \"") + c.blank +
                           "\" is blank beside the library's pictures; it is taken as unreadable\n"))
            << log();

        saveDescriptions(*library, system);
        // The kept copy has to match byte for byte, including its length: 300 zeros stay 300
        // zeros, and an empty file stays empty.
        EXPECT_EQ(readFile(std::string(c.blank) + ".unreadable"), c.bytes);
        EXPECT_TRUE(logged(std::string("Kept the unreadable \"") + c.blank + "\" as \"" + c.blank + ".unreadable\"\n"));
        EXPECT_EQ(readFile(c.blank).substr(0, 4), "kwcr");
    }
}

TEST_F(SaveTest, UnreadableLibraryIsKeptAsideBeforeTheFirstSave) {
    writeFile("a.cfg", kw::test::classText("A"));
    // A complete instance comes before the broken one, so the file still holds something worth
    // keeping.
    const std::string brokenInstances = kw::test::instanceText("A", "inst0000") + "PictureFrameInstance {";
    const std::string textures = kw::test::textureText("tex0000");
    writeFile("instances.cfg", brokenInstances);
    writeFile("textures.cfg", textures);
    // The first choice of name is already taken. The save must leave this older copy alone and
    // move on to the next free name, ending in 2.
    writeFile("instances.cfg.unreadable", "kept by an earlier run");
    EXPECT_FALSE(loadPictureFrames(*library, system));

    saveDescriptions(*library, system);
    EXPECT_EQ(readFile("instances.cfg.unreadable"), "kept by an earlier run");
    EXPECT_EQ(readFile("instances.cfg.unreadable2"), brokenInstances);
    // textures.cfg was undamaged but is kept aside too, so that the two kept files still belong
    // together. Its name was free, so it gets no number.
    EXPECT_EQ(readFile("textures.cfg.unreadable"), textures);
    EXPECT_TRUE(logged("Kept the unreadable \"instances.cfg\" as \"instances.cfg.unreadable2\"\n"));
    EXPECT_TRUE(logged("Kept the unreadable \"textures.cfg\" as \"textures.cfg.unreadable\"\n"));
    EXPECT_EQ(readFile("instances.cfg").substr(0, 4), "kwcr");

    // Only the first save of the run keeps the files aside; the kept names are no class files for the next start.
    saveDescriptions(*library, system);
    EXPECT_FALSE(std::filesystem::exists("instances.cfg.unreadable3"));
    EXPECT_FALSE(std::filesystem::exists("textures.cfg.unreadable2"));
    Library next;
    next.workingDirectory = library->workingDirectory;
    EXPECT_TRUE(loadPictureFrames(next, system));
}

} // namespace

namespace {

// Every number the library writes, saved, read back and saved again: the same bytes, the same colours and crops,
// so that nothing drifts over saves with nothing edited.
TEST_F(SaveTest, EveryNumberReadsBackAsTheNumberWritten) {
    // Three neighbouring byte values per instance cover the whole colour range in 86 instances: i
    // = 0 gives 0, 1, 2 and i = 84 gives 252, 253, 254. The last, i = 85, gives 255 and then wraps
    // to 0 and 1.
    writeFile("a.cfg", kw::test::classText("A"));
    std::string instances;
    std::string textures;
    for (int i = 0; i < 86; ++i) {
        const int r = i * 3 % 256;
        const int g = (i * 3 + 1) % 256;
        const int b = (i * 3 + 2) % 256;
        char name[16];
        std::snprintf(name, sizeof name, "inst%04d", i);
        std::string text = kw::test::instanceText("A", name);
        const std::string body = "Color \"body\" 1 0 0";
        char color[96];
        // Nine significant digits are enough to tell any two floats apart, so the text itself adds
        // no rounding that could move a colour to a neighbouring byte.
        std::snprintf(color, sizeof color, "Color \"body\" %.9g %.9g %.9g", Color::byteToFraction(r),
                      Color::byteToFraction(g), Color::byteToFraction(b));
        // The search text must match what instanceText writes, character for character. If that
        // helper changes, find returns npos and replace throws; the same goes for the crop below.
        instances += text.replace(text.find(body), body.size(), color);
        std::snprintf(name, sizeof name, "tex%04d", i);
        std::string picture = kw::test::textureText(name);
        const std::string crop = "Crop 1 2 3 4";
        // For i = 85 this gives 85, 3145, 85255 and 65450. From i = 66 on, the third number is
        // above 65535, so a crop value squeezed into 16 bits would be noticed.
        const std::string numbers = "Crop " + std::to_string(i) + " " + std::to_string(i * 37) + " " +
                                    std::to_string(i * 1000 + 255) + " " + std::to_string(65535 - i);
        textures += picture.replace(picture.find(crop), crop.size(), numbers);
    }
    writeFile("instances.cfg", instances);
    writeFile("textures.cfg", textures);
    ASSERT_TRUE(loadPictureFrames(*library, system));
    ASSERT_TRUE(saveDescriptions(*library, system));
    // The comparison starts from the first save, not from the files written above, because those
    // are plain text and a save enciphers them.
    const std::string firstInstances = readFile("instances.cfg");
    const std::string firstTextures = readFile("textures.cfg");

    Library reread;
    reread.workingDirectory = library->workingDirectory;
    ASSERT_TRUE(loadPictureFrames(reread, system));
    for (int i = 0; i < 86; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "inst%04d", i);
        PictureFrameDescription* frame = nullptr;
        // An ASSERT is needed here because frame stays null when the name isn't found, and the
        // next lines use it.
        ASSERT_TRUE(reread.instances.get(name, frame)) << name;
        Color color{};
        ASSERT_TRUE(frame->getMaterialColor(String("body"), color));
        EXPECT_EQ(color.r, i * 3 % 256) << name;
        EXPECT_EQ(color.g, (i * 3 + 1) % 256) << name;
        EXPECT_EQ(color.b, (i * 3 + 2) % 256) << name;
        std::snprintf(name, sizeof name, "tex%04d", i);
        TextureDescription* picture = nullptr;
        ASSERT_TRUE(reread.textures.get(name, picture)) << name;
        // Two of the four crop numbers are checked by value; the other two are covered by
        // comparing the bytes of the second save.
        EXPECT_EQ(picture->getX2(), i * 1000 + 255);
        EXPECT_EQ(picture->getY2(), 65535 - i);
    }
    // It is the reread record that is saved, so the numbers have gone through writing, reading and
    // writing again. Equal bytes also require that the same content is enciphered the same way
    // both times.
    ASSERT_TRUE(saveDescriptions(reread, system));
    EXPECT_EQ(readFile("instances.cfg"), firstInstances);
    EXPECT_EQ(readFile("textures.cfg"), firstTextures);
}

} // namespace
