// Fixture for the library tests: a scratch folder that is the working directory, a library record that lives
// there, the recording stand-in for the system, and small writers of library files and archives.
#pragma once

#include "library/Library.h"
#include "library/PictureFrameLibrary.h"
#include "archive/ArchiveBuilder.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "tests/library/RecordingSystem.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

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

inline std::string textureText(const char* name, const char* comment = "None") {
    return std::string("Texture \"") + name + "\"\n{\n Comment \"" + comment + "\"\n Source \"photo.jpg\"\n Crop 1 2 3 4\n}\n";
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
