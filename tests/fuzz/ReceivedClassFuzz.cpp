// A received picture frame whose class came with it: the class text, skeleton, mesh and motion from one input
// (length-prefixed parts, the motion the rest) packed as the sender's program packs them, and installed into an
// empty library. Either the class is installed whole, its files byte for byte, and a fresh start of the library
// reads it and the picture frame; or nothing of it is left in the library's folder.
#include "archive/ArchiveBuilder.h"
#include "description/PictureFrameDescription.h"
#include "foundation/Util.h"
#include "library/Library.h"
#include "library/PictureFrameLibrary.h"
#include "library/SystemServices.h"
#include "library/TravellingClass.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace kw;
using namespace kw::wv;

namespace {

namespace fs = std::filesystem;

// Nobody to ask and no registry: the installation's questions answer No.
class QuietSystem : public SystemServices {
public:
    bool askYesNo(const String&, const String&) override { return false; }
    void showInformation(const String&, const String&) override {}
    bool openAddress(const String&) override { return true; }
    bool readFlag(const String&, const String&, bool&) override { return false; }
    bool readNumber(const String&, const String&, uint32_t&) override { return false; }
    bool writeNumber(const String&, const String&, uint32_t) override { return true; }
    bool readText(const String&, const String&, String&) override { return false; }
    bool writeText(const String&, const String&, const String&) override { return true; }
};

void fail(const char* what) {
    std::fprintf(stderr, "ReceivedClassFuzz: %s\n", what);
    std::abort();
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of the folder, images and what they hold aside.
std::map<std::string, std::string> filesOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != "images") {
            files[entry.path().filename().string()] = entry.is_regular_file() ? readFile(entry.path()) : "folder";
        }
    }
    return files;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzScratch::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::map<std::string, std::string> parts = {
        {"class.Fuzz.cfg", takePart(data, size)},
        {"class.figure.skl", takePart(data, size)},
        {"class.figure.msh", takePart(data, size)},
        {"class.dance.mot", std::string(reinterpret_cast<const char*>(data), size)},
    };
    const fs::path library = FuzzScratch::getPath("library");
    fs::create_directories(library);
    const std::string archive = FuzzScratch::getPath("received.pfa");
    {
        ArchiveBuilder builder(archive.c_str());
        std::istringstream instance("PictureFrameInstance \"Fuzz\" \"inst0007\" { Comment \"from a friend\" }\n");
        std::istringstream picture("\xff\xd8 picture \xff\xd9");
        builder.addFile("instance", instance);
        builder.addFile("texture", picture);
        for (const auto& [name, bytes] : parts) {
            std::istringstream in(bytes);
            builder.addFile(name.c_str(), in);
        }
        if (!builder.write()) fail("cannot write the archive");
    }
    QuietSystem system;
    bool installed = false;
    {
        Library recipient;
        recipient.workingDirectory = String(library.c_str());
        installed = installArchive(recipient, String(archive.c_str()), system).result == InstallResult::Installed;
        const String fuzz("Fuzz");
        if (installed != recipient.classes.containsKey(&fuzz)) fail("the outcome and the classes disagree");
    }
    const std::map<std::string, std::string> files = filesOf(library);
    if (files.count("receiving") > 0) fail("the staging folder is left");
    if (installed) {
        if (files.count("Fuzz.cfg") == 0 || files.at("Fuzz.cfg") != parts.at("class.Fuzz.cfg")) {
            fail("the class file is not the one that came");
        }
        Library next;
        next.workingDirectory = String(library.c_str());
        const String fuzz("Fuzz");
        if (!loadPictureFrames(next, system) || !next.classes.containsKey(&fuzz) || next.instances.getCount() != 0) {
            fail("an installed class does not load at the next start");
        }
    } else if (!files.empty()) {
        fail("a refused class left files in the library");
    }
    FuzzScratch::clean();
    return 0;
}
