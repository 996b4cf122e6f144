// A picture frame's class travels with it: packed from the sender's library beside the instance and its picture,
// installed into a library that lacks it, and refused, with the library left byte for byte as it was, whenever
// what came is not a plain, bounded, loadable class of the picture frame's name.
#include "library/TravellingClass.h"
#include "library/PictureFrameLibrary.h"
#include "archive/ArchiveReader.h"
#include "description/ConfigurationParser.h"
#include "foundation/Util.h"
#include "tests/library/FaultySystem.h"
#include "tests/library/LibraryTestSupport.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <unistd.h>

using namespace kw;
using namespace kw::wv;
using kw::test::readFile;
using kw::test::writeFile;

namespace {

namespace fs = std::filesystem;

const fs::path Content = ZT_CONTENT_LIBRARY;
const String jiglet("Jiglet");
const char* const JigletFiles[] = {"Jiglet.cfg", "Jiglet.msh", "Jiglet.skl", "Jiglet.pfa", "jigletFrame.jpg",
                                   "jigletHead.jpg", "jigletCloth.jpg", "jigletFace.jpg"};

class TravellingClassTest : public kw::test::LibraryTest {
protected:
    // The friend's library has the Gold Frame class only.
    void SetUp() override {
        LibraryTest::SetUp();
        for (const char* name : {"GoldFrame.cfg", "GoldFrame.msh", "GoldFrame.skl", "GoldFrame.pfa", "goldFrame.jpg",
                                 "goldHead.jpg", "goldCloth.jpg", "goldFace.jpg"}) {
            fs::copy_file(Content / name, path(name));
        }
        writeFile("textures.cfg", kw::test::textureText("tex0000", "Beach"));
        writeFile("instances.cfg", kw::test::instanceText("Gold Frame", "inst0000"));
        ASSERT_TRUE(loadPictureFrames(*library, system));
        entries = sent();
    }

    // What the sender's program packs for a Jiglet picture frame: the instance, its picture and the class.
    std::map<std::string, std::string> sent() {
        HashTable<PictureFrameDescription*> classes;
        HashTable<PictureFrameDescription*> instances;
        HashTable<TextureDescription*> textures;
        ConfigurationParser parser;
        EXPECT_TRUE(parser.parse((Content / "Jiglet.cfg").string().c_str(), &classes, &instances, &textures));
        PictureFrameDescription* jiglet = nullptr;
        classes.get("Jiglet", jiglet);
        const std::string packed = path("packed.pfa");
        ArchiveBuilder builder(packed.c_str());
        EXPECT_TRUE(addClassEntries(builder, *jiglet, String(Content.string().c_str())));
        EXPECT_TRUE(builder.write());
        deleteValues(classes);
        std::map<std::string, std::string> result;
        ArchiveReader reader(packed.c_str());
        reader.forEachFile([&](const ArchiveReader::File& file) {
            const std::string copy = path("entry");
            reader.extractFile(file.name.getText(), copy.c_str());
            result[file.name.getText()] = readFile(copy);
            fs::remove(copy);
        });
        fs::remove(packed);
        const std::string text = "PictureFrameInstance \"Jiglet\" \"inst0007\"\n{\n Comment \"from a friend\"\n"
                                 " Color \"arms\" 1 0 0\n Texture \"face\" \"tex0042\"\n}\n";
        result["instance"] = encipheredText([&](std::ostream& out) { out << text; });
        result["texture"] = readFile((Content / "tex0000").string());
        return result;
    }

    InstallOutcome install(const std::map<std::string, std::string>& archive) {
        writeArchive("received.pfa", archive);
        InstallOutcome outcome = installArchive(*library, String(path("received.pfa").c_str()), system);
        fs::remove(path("received.pfa"));
        return outcome;
    }

    // Every file of the friend's folder with its bytes (but the test's log; the "images" folder may be made).
    std::map<std::string, std::string> folder() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(path(""))) {
            const std::string name = entry.path().lexically_relative(path("")).generic_string();
            if (name != "log.txt" && name != "images") {
                files[name] = entry.is_regular_file() ? kw::test::fileSignature(entry.path().string()) : "folder";
            }
        }
        return files;
    }

    std::map<std::string, std::string> entries;
};

TEST_F(TravellingClassTest, TheSendersClassIsPackedByItsFileNames) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : entries) {
        if (name.rfind(ClassEntryPrefix, 0) == 0) {
            EXPECT_EQ(bytes, readFile((Content / name.substr(6)).string())) << name;
            names.push_back(name.substr(6));
        }
    }
    // The motions are in the class archive, so they are no files of their own.
    std::vector<std::string> expected(std::begin(JigletFiles), std::end(JigletFiles));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST_F(TravellingClassTest, AMissingClassIsInstalledWithThePictureFrame) {
    const auto before = folder();
    ASSERT_EQ(install(entries).result, InstallResult::Installed);
    for (const char* name : JigletFiles) {
        EXPECT_EQ(readFile(path(name)), readFile((Content / name).string())) << name;
    }
    EXPECT_FALSE(fs::exists(path("receiving")));
    ASSERT_TRUE(library->classes.containsKey(&jiglet));
    PictureFrameDescription* frame = library->instanceList[library->instanceList.getCount() - 1];
    EXPECT_EQ(frame->getClassName(), "Jiglet");
    EXPECT_EQ(frame->getMeshFile(), "Jiglet.msh");
    EXPECT_TRUE(logged("Installed the picture frame class \"Jiglet\" that came with the archive (8 files)\n"));

    // The next start reads the class like an installed one, and a second copy of the frame needs no class.
    ASSERT_TRUE(saveDescriptions(*library, system));
    const auto withClass = folder();
    Library reread;
    reread.workingDirectory = library->workingDirectory;
    ASSERT_TRUE(loadPictureFrames(reread, system));
    EXPECT_EQ(reread.instances.getCount(), 2);
    EXPECT_TRUE(reread.classes.containsKey(&jiglet));
    ASSERT_EQ(install(entries).result, InstallResult::Installed);
    for (const char* name : JigletFiles) {
        EXPECT_EQ(folder().at(name), withClass.at(name)) << name;
    }
    EXPECT_EQ(before.count("Jiglet.cfg"), 0u);
}

// An installed class of the same name stays as it is, and the picture frame wears it.
TEST_F(TravellingClassTest, AnInstalledClassOfThatNameIsKept) {
    std::string other = readFile(path("GoldFrame.cfg"));
    const std::string gold = "PictureFrame \"Gold Frame\"";
    other.replace(other.find(gold), gold.size(), "PictureFrame \"Jiglet\"");
    writeFile("OtherJiglet.cfg", other);
    library = std::make_unique<Library>();
    library->workingDirectory = String(path("").c_str());
    library->workingDirectory.trimTrailing('/', 1);
    ASSERT_TRUE(loadPictureFrames(*library, system));
    const auto before = folder();

    ASSERT_EQ(install(entries).result, InstallResult::Installed);
    for (const auto& [name, signature] : before) {
        if (name != "instances.cfg" && name != "textures.cfg" && name.rfind("tex", 0) != 0 && name != "images") {
            EXPECT_EQ(folder().at(name), signature) << name;
        }
    }
    EXPECT_FALSE(fs::exists(path("Jiglet.msh")));
    EXPECT_EQ(library->instanceList[library->instanceList.getCount() - 1]->getMeshFile(), "GoldFrame.msh");
}

// Each hostile change of what came: nothing of the class is installed, the frame is not either, the folder keeps
// every byte, and the reason names the class.
TEST_F(TravellingClassTest, HostileClassEntriesLeaveTheLibraryAsItWas) {
    using Entries = std::map<std::string, std::string>;
    const std::string meshEntry = std::string(ClassEntryPrefix) + "Jiglet.msh";
    const std::string classEntry = std::string(ClassEntryPrefix) + "Jiglet.cfg";
    auto classText = [&]() { return entries.at(classEntry); };
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const struct Case {
        const char* name;
        std::function<void(Entries&)> change;
        const char* why;
    } cases[] = {
        {"a name with ..", [&](Entries& e) { e[std::string(ClassEntryPrefix) + ".."] = "x"; },
         "its file name \"..\" is no plain file name"},
        {"a name with a separator", [&](Entries& e) { e[std::string(ClassEntryPrefix) + "sub/evil.jpg"] = "x"; },
         "its file name \"sub/evil.jpg\" is no plain file name"},
        {"a name with a backslash", [&](Entries& e) { e[std::string(ClassEntryPrefix) + "..\\evil.jpg"] = "x"; },
         "is no plain file name"},
        {"a user's file", [&](Entries& e) { e[std::string(ClassEntryPrefix) + "instances.cfg"] = "x"; },
         "its file name \"instances.cfg\" is no plain file name"},
        {"a device's name", [&](Entries& e) { e[std::string(ClassEntryPrefix) + "CON.jpg"] = "x"; },
         "its file name \"CON.jpg\" is no plain file name"},
        {"a name Windows would shorten", [&](Entries& e) { e[std::string(ClassEntryPrefix) + "Jiglet.msh."] = "x"; },
         "its file name \"Jiglet.msh.\" is no plain file name"},
        {"an oversized mesh", [&](Entries& e) { e[meshEntry] = std::string(MaxClassEntryBytes + 1, 'm'); },
         "its file \"Jiglet.msh\" is larger than 4194304 bytes"},
        {"a mesh that is no mesh", [&](Entries& e) { e[meshEntry] = "no mesh"; },
         "its mesh \"Jiglet.msh\" cannot be read"},
        {"a class file that does not parse", [&](Entries& e) { e[classEntry] = "PictureFrame \"Jiglet\" { Mesh"; },
         "its class file \"Jiglet.cfg\" does not parse"},
        {"a class of another name",
         [&](Entries& e) {
             e[classEntry] = replaced(classText(), "PictureFrame \"Jiglet\"", "PictureFrame \"Other\"");
         },
         "does not describe the picture frame \"Jiglet\" alone"},
        {"a class file with a picture frame of its own",
         [&](Entries& e) { e[classEntry] = classText() + "PictureFrameInstance \"Jiglet\" \"inst0099\" { }\n"; },
         "does not describe the picture frame \"Jiglet\" alone"},
        {"a mesh outside the library",
         [&](Entries& e) { e[classEntry] = replaced(classText(), "\"Jiglet.msh\"", "\"../Jiglet.msh\""); },
         "it names the file \"../Jiglet.msh\", which is no plain file name"},
        {"no skeleton", [&](Entries& e) { e.erase(std::string(ClassEntryPrefix) + "Jiglet.skl"); },
         "its file \"Jiglet.skl\" did not come with it"},
        {"a class archive without a motion",
         [&](Entries& e) { e[std::string(ClassEntryPrefix) + "Jiglet.pfa"] = e["texture"].substr(0, 0); },
         "its class archive \"Jiglet.pfa\" cannot be read"},
        {"a file that would replace another", [&](Entries&) { writeFile("jigletFace.jpg", "the friend's own"); },
         "its file \"jigletFace.jpg\" would replace a different file of the library"},
        {"two class files", [&](Entries& e) { e[std::string(ClassEntryPrefix) + "More.cfg"] = classText(); },
         "it has more than one class file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entries changed = entries;
        c.change(changed);
        const auto before = folder();
        const int classes = library->classes.getCount();
        clearLog();
        InstallOutcome outcome = install(changed);
        EXPECT_EQ(outcome.result, InstallResult::NotInstalled);
        EXPECT_EQ(outcome.reason, InstallReason::ClassNotInstalled);
        EXPECT_EQ(outcome.detail, "Jiglet");
        EXPECT_NE(std::string(outcome.why.getText()).find(c.why), std::string::npos) << outcome.why.getText();
        EXPECT_EQ(folder(), before);
        EXPECT_EQ(library->classes.getCount(), classes);
        EXPECT_EQ(library->instances.getCount(), 1);
        fs::remove(path("jigletFace.jpg"));
    }
}

// Everything an installation writes, the received class and its staging folder too, is a file of the library's
// folder, whatever the process's current directory is.
TEST_F(TravellingClassTest, TheClassAndThePictureFrameGoIntoTheLibraryFolderWhateverTheCurrentDirectory) {
    const fs::path elsewhere = fs::temp_directory_path() / ("zt-elsewhere-" + std::to_string(getpid()));
    fs::create_directories(elsewhere);
    const fs::path home = fs::current_path();
    fs::current_path(elsewhere);
    writeArchive("received.pfa", entries);
    const InstallResult result = runInstallation(*library, String(path("received.pfa").c_str()), system);
    const bool nothingElsewhere = fs::is_empty(elsewhere);
    fs::current_path(home);
    fs::remove_all(elsewhere);

    ASSERT_EQ(result, InstallResult::Installed);
    EXPECT_TRUE(nothingElsewhere);
    for (const char* name : JigletFiles) {
        EXPECT_EQ(readFile(path(name)), readFile((Content / name).string())) << name;
    }
    EXPECT_FALSE(fs::exists(path("receiving")));
    Library reread;
    reread.workingDirectory = library->workingDirectory;
    ASSERT_TRUE(loadPictureFrames(reread, system));
    EXPECT_EQ(reread.instances.getCount(), 2);
    EXPECT_TRUE(reread.classes.containsKey(&jiglet));
}

// A received picture frame whose library cannot be saved is not installed: the box says what could not be saved
// and why, by the reason of a full disk or a library that refuses the write where it is one of those; the picture
// frame and its pictures go again, and the class that came with it stays whole beside the library as it was.
TEST_F(TravellingClassTest, AFailedSaveTakesTheReceivedPictureFrameBackAndSaysWhy) {
    using Fault = kw::test::FaultySystem::Fault;
    const struct Case {
        const char* name;
        Fault fault;
        InstallReason reason;
        const char* says;
    } cases[] = {
        {"a full disk", {"write", "instances.cfg.tmp", FileFault::DiskFull}, InstallReason::DiskFull,
         "the disk is full"},
        {"a refused replacement", {"replace", "instances.cfg", FileFault::Denied}, InstallReason::LibraryNotWritable,
         "access to \"instances.cfg\" was refused"},
        {"a file held for good", {"replace", "instances.cfg", FileFault::InUse}, InstallReason::NotSaved,
         "\"instances.cfg\" is in use by another program"},
    };
    writeArchive("received.pfa", entries);
    const String received(path("received.pfa").c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kw::test::FaultySystem faulty;
        faulty.add(c.fault);
        const std::string instances = readFile(path("instances.cfg"));
        const std::string textures = readFile(path("textures.cfg"));
        const auto before = folder();
        EXPECT_EQ(runInstallation(*library, received, faulty), InstallResult::NotInstalled);
        ASSERT_EQ(faulty.messages.size(), 1u);
        EXPECT_EQ(faulty.messages[0].text, std::string("Zintaro picture frame was not installed\nYour picture frames "
                                                       "could not be saved with it: ") + c.says + ".");
        InstallOutcome outcome = savedOutcome(SaveResult::failed(c.fault.fault, "instances.cfg"));
        EXPECT_EQ(outcome.reason, c.reason);
        EXPECT_EQ(readFile(path("instances.cfg")), instances);
        EXPECT_EQ(readFile(path("textures.cfg")), textures);
        for (const auto& [name, signature] : folder()) {
            if (name.rfind("Jiglet", 0) != 0 && name.rfind("jiglet", 0) != 0) {
                EXPECT_EQ(before.count(name), 1u) << name << " is left of the installation";
            }
        }
        EXPECT_EQ(library->instances.getCount(), 1);
        EXPECT_EQ(library->textures.getCount(), 1);
        EXPECT_EQ(faulty.texts.count(kw::test::RecordingSystem::valueName(String("Software\\Orbenta\\Zintaro"),
                                                                           String("currentPictureFrame"))),
                  0u);
        Library reread;
        reread.workingDirectory = library->workingDirectory;
        ASSERT_TRUE(loadPictureFrames(reread, system));
        EXPECT_EQ(reread.instances.getCount(), 1);
        EXPECT_TRUE(reread.classes.containsKey(&jiglet));
    }
    // With room again the same archive installs, its class already there.
    EXPECT_EQ(runInstallation(*library, received, system), InstallResult::Installed);
    EXPECT_EQ(library->instances.getCount(), 2);
}

// Past the commit point the installed picture frame is the library's, though a file is held: the next start puts the
// held file in place, and the new picture frame's pictures must be there for it.
TEST_F(TravellingClassTest, ASaveHeldPastItsCommitPointKeepsTheReceivedPictureFrame) {
    writeArchive("received.pfa", entries);
    kw::test::FaultySystem faulty;
    faulty.add({"replace", "textures.cfg", FileFault::InUse});
    EXPECT_EQ(runInstallation(*library, String(path("received.pfa").c_str()), faulty), InstallResult::Installed);
    Library reread;
    reread.workingDirectory = library->workingDirectory;
    ASSERT_TRUE(loadPictureFrames(reread, system));
    ASSERT_EQ(reread.instances.getCount(), 2);
    ASSERT_EQ(reread.textureList.getCount(), 2);
    const String before = library->textureList[0]->getName();
    for (int i = 0; i < reread.textureList.getCount(); ++i) {
        const TextureDescription* texture = reread.textureList[i];
        if (texture->getName() == before) continue;
        EXPECT_TRUE(fs::exists(path(texture->getName().getText()))) << texture->getName().getText();
        EXPECT_TRUE(Util::exists(Path(texture->getSource()))) << texture->getSource().getText();
    }
}

// A library that could not be read whole takes nothing in: the box names the file that could not be read.
TEST_F(TravellingClassTest, ALibraryNotReadWholeTakesNoReceivedPictureFrame) {
    library->readOnlyReason = unreadableLibraryText(String("instances.cfg"), FileFault::InUse);
    writeArchive("received.pfa", entries);
    const auto before = folder();
    EXPECT_EQ(runInstallation(*library, String(path("received.pfa").c_str()), system), InstallResult::NotInstalled);
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].text,
              std::string("Zintaro picture frame was not installed\n") + library->readOnlyReason.getText());
    EXPECT_EQ(folder(), before);
    EXPECT_FALSE(library->classes.containsKey(&jiglet));
}

// Today's archives carry no class: where the class is installed they install as ever, where it is not the class
// is named as missing.
TEST_F(TravellingClassTest, AnArchiveWithoutItsClass) {
    std::map<std::string, std::string> alone{{"instance", entries.at("instance")}, {"texture", entries.at("texture")}};
    InstallOutcome missing = install(alone);
    EXPECT_EQ(missing.result, InstallResult::ClassMissing);
    EXPECT_EQ(missing.reason, InstallReason::ClassMissing);
    EXPECT_EQ(missing.detail, "Jiglet");

    std::string gold = encipheredText([](std::ostream& out) { out << kw::test::instanceText("Gold Frame", "inst1"); });
    EXPECT_EQ(install({{"instance", gold}, {"texture", entries.at("texture")}}).result, InstallResult::Installed);
}

// How much a mailed picture frame grows with its class: printed for the record, and within what the submission
// service takes (4 MiB).
TEST_F(TravellingClassTest, AMailedArchiveStaysWithinTheServicesLimit) {
    size_t alone = 12;
    size_t whole = 12;
    for (const auto& [name, bytes] : entries) {
        whole += 72 + bytes.size();
        if (name.rfind(ClassEntryPrefix, 0) != 0) alone += 72 + bytes.size();
    }
    std::printf("a mailed Jiglet picture frame: %zu bytes alone, %zu bytes with its class\n", alone, whole);
    EXPECT_LT(whole, size_t(4) << 20);
}

} // namespace
