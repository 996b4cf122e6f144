// Fixture for the library tests: a scratch folder that is the working directory, a library record that lives
// there, the recording stand-in for the system, and small writers of library files and archives.
#pragma once

#include "library/Library.h"
#include "library/PictureFrameLibrary.h"
#include "archive/ArchiveBuilder.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/Path.h"
#include "tests/library/RecordingSystem.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kw::test {

// A class with a face picture and a coloured body, as the installed classes have.
inline std::string classText(const char* name) {
    return std::string("PictureFrame \"") + name +
           "\"\n{\n Mesh \"frame.msh\"\n Color \"face\" 1 1 1\n Color \"body\" 0 0.5 1\n Texture \"face\" \"\"\n}\n";
}

inline std::string instanceText(const char* className, const char* name, const char* comment = "") {
    return std::string("PictureFrameInstance \"") + className + "\" \"" + name + "\"\n{\n Comment \"" + comment +
           "\"\n Color \"body\" 1 0 0\n Texture \"face\" \"tex0042\"\n}\n";
}

// The instance text with the face showing the named picture instead.
inline std::string wearing(const char* picture, std::string instance) {
    const std::string face = "Texture \"face\" \"tex0042\"";
    return instance.replace(instance.find(face), face.size(), std::string("Texture \"face\" \"") + picture + "\"");
}

inline std::string textureText(const char* name, const char* comment = "None") {
    return std::string("Texture \"") + name + "\"\n{\n Comment \"" + comment + "\"\n Source \"photo.jpg\"\n Crop 1 2 3 4\n}\n";
}

// "missing", or the size and a hash of the file's bytes.
inline std::string fileSignature(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return "missing";
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>()(bytes));
}

// What the user has of a library, one sorted line per picture frame and picture: names, classes, comments, the
// picture each face shows and the bytes of every picture and its source. The names of pictures are left out, so
// that the same frames compare equal whatever free names their pictures were given.
inline std::vector<std::string> libraryState(const wv::Library& library) {
    std::vector<std::string> lines;
    wv::TextureDescription* texture = nullptr;
    for (auto it = library.textures.getIterator(); it.getValue(texture); it.next()) {
        std::string file = library.workingDirectory.getText() + std::string("/") + texture->getName().getText();
        lines.push_back(std::string("picture \"") + texture->getComment().getText() + "\" " + fileSignature(file) +
                        " source " + fileSignature(kw::Path(texture->getSource()).getText()));
    }
    wv::PictureFrameDescription* frame = nullptr;
    for (auto it = library.instances.getIterator(); it.getValue(frame); it.next()) {
        String face;
        wv::TextureDescription* picture = nullptr;
        frame->getMaterialTexture(String(wv::FaceMaterial), face);
        const bool shown = library.textures.get(&face, picture);
        lines.push_back(std::string("frame ") + frame->getName().getText() + " " + frame->getClassName().getText() +
                        " \"" + frame->getComment().getText() + "\" face " +
                        (shown ? std::string("\"") + picture->getComment().getText() + "\"" : "none"));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

class LibraryTest : public ScratchTest {
protected:
    LibraryTest() : ScratchTest("zt-app", true) {}

    void SetUp() override {
        ScratchTest::SetUp();
        library = std::make_unique<wv::Library>();
        library->workingDirectory = String(path("").c_str());
        // The path ends in the separator; the library's own names add theirs.
        library->workingDirectory.trimTrailing('/', 1);
        library->workingDirectory.trimTrailing('\\', 1);
    }
    void TearDown() override {
        library.reset();
        ScratchTest::TearDown();
    }

    // An archive of the named entries (a null content leaves the entry out).
    void writeArchive(const char* name, const std::map<std::string, std::string>& entries) {
        wv::ArchiveBuilder builder(path(name).c_str());
        for (const auto& [entry, content] : entries) {
            std::istringstream in(content);
            ASSERT_TRUE(builder.addFile(entry.c_str(), in)) << entry;
        }
        ASSERT_TRUE(builder.write());
    }

    // A new library record of the same folder, its files as they are.
    void newRecord() {
        const String folder = library->workingDirectory;
        library = std::make_unique<wv::Library>();
        library->workingDirectory = folder;
    }

    // An empty folder and a new library record for it, for the next case of a table.
    void startAfresh() {
        for (const auto& entry : std::filesystem::directory_iterator(path(""))) {
            std::filesystem::remove_all(entry.path());
        }
        newRecord();
    }

    // A library of one picture frame wearing the first of its two pictures, and a friend's archive "received.pfa"
    // of one more picture frame (its comment ReceivedComment) with its picture.
    void writeReceivingLibrary() {
        writeFile("Gold Frame.cfg", classText("Gold Frame"));
        writeFile("photo.jpg", "the photograph");
        writeFile("tex0000", "beach picture");
        writeFile("tex0002", "dog picture");
        writeFile("textures.cfg", textureText("tex0000", "Beach") + textureText("tex0002", "Dog"));
        writeFile("instances.cfg", wearing("tex0000", instanceText("Gold Frame", "inst0000", "first")));
        const std::string text = instanceText("Gold Frame", "inst0007", ReceivedComment);
        writeArchive("received.pfa", {{"instance", wv::encipheredText([&](std::ostream& out) { out << text; })},
                                      {"texture", "\xff\xd8 the friend's picture \xff\xd9"}});
    }
    static constexpr const char* ReceivedComment = "from a friend";

    // The library a new start loads from the folder; whole is false when loading stopped or left files to keep
    // aside.
    std::vector<std::string> stateOnDisk(bool& whole) const {
        wv::Library loaded;
        loaded.workingDirectory = library->workingDirectory;
        wv::FileServices disk;
        whole = wv::loadPictureFrames(loaded, disk) && !loaded.keepAsideBeforeSave;
        return libraryState(loaded);
    }

    // Every way a received archive can be unusable, written beside the usable one named (whose bytes the
    // truncated one takes); the names, with one of a file that does not exist.
    std::vector<std::string> writeUnusableArchives(const char* usable) {
        const char* const picture = "\xff\xd8 picture bytes \xff\xd9";
        const std::string instance = wv::encipheredText([](std::ostream& out) {
            out << instanceText("Gold Frame", "inst0007");
        });
        writeArchive("noInstance.pfa", {{"texture", picture}});
        writeArchive("noTexture.pfa", {{"instance", instance}});
        writeArchive("empty.pfa", {{"instance", "// nothing but a comment\n" + textureText("tex0009")},
                                   {"texture", picture}});
        writeArchive("broken.pfa", {{"instance", "PictureFrameInstance \"Gold Frame\" {"}, {"texture", picture}});
        const std::string whole = readFile(path(usable));
        writeFile(path("truncated.pfa"), whole.substr(0, whole.size() - 5));
        writeFile(path("text.pfa"), "not an archive at all");
        return {"noInstance.pfa", "noTexture.pfa", "empty.pfa", "broken.pfa",
                "truncated.pfa",  "text.pfa",      "absent.pfa"};
    }

    wv::PictureFrameDescription* instance(const char* name) const {
        wv::PictureFrameDescription* found = nullptr;
        return library->instances.get(name, found) ? found : nullptr;
    }
    wv::TextureDescription* texture(const char* name) const {
        wv::TextureDescription* found = nullptr;
        return library->textures.get(name, found) ? found : nullptr;
    }

    std::unique_ptr<wv::Library> library;
    RecordingSystem system;
};

} // namespace kw::test
