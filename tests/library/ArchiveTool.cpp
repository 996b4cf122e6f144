// Test helper run under Wine: makes a picture frame archive from an installed library the way a sender's program
// does (the instance written enciphered, its face picture beside it), and lists a library as the program loads it.
//   archivetool make <library folder> <instance name> <archive> [class]
//                                      with a class, as from a sender whose picture frame is of that class
//   archivetool list <library folder>     prints "<instance> <face texture> <texture source>" per picture frame
//   archivetool retype <library folder> <class> <other class>
//                                      makes the first picture frame of the class one of the other (a class of the
//                                      library with the same materials) and prints its name
#include "library/FileServices.h"
#include "library/Library.h"
#include "library/PictureFrameLibrary.h"
#include "archive/ArchiveBuilder.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace kw;
using namespace kw::wv;

namespace {

int make(Library& library, const char* name, const char* archiveName, const char* className) {
    PictureFrameDescription* instance = nullptr;
    String face;
    if (!library.instances.get(name, instance) || !instance->getMaterialTexture(String("face"), face)) {
        std::fprintf(stderr, "archivetool: no picture frame %s with a face picture\n", name);
        return 1;
    }
    if (className != nullptr) {
        instance->setClassName(String(className));
    }
    std::istringstream text(encipheredText([instance](std::ostream& out) { instance->write(out); }));
    std::ifstream picture(inLibrary(library, face.getText()).getText(), std::ios::binary);
    ArchiveBuilder archive(archiveName);
    bool ok = archive.addFile("instance", text) && archive.addFile("texture", picture) && archive.write();
    return ok ? 0 : 1;
}

int list(const Library& library) {
    for (int i = 0; i < library.instanceList.getCount(); ++i) {
        PictureFrameDescription* instance = library.instanceList[i];
        String face;
        instance->getMaterialTexture(String("face"), face);
        TextureDescription* texture = nullptr;
        library.textures.get(face.getText(), texture);
        std::printf("%s %s %s\n", instance->getName().getText(), face.getText(),
                    texture != nullptr ? texture->getSource().getText() : "-");
    }
    return 0;
}

int retype(Library& library, const char* from, const char* to) {
    PictureFrameDescription* frame = nullptr;
    for (int i = 0; i < library.instanceList.getCount() && frame == nullptr; ++i) {
        if (library.instanceList[i]->getClassName() == from) frame = library.instanceList[i];
    }
    const String other(to);
    if (frame == nullptr || !library.classes.containsKey(&other)) {
        std::fprintf(stderr, "archivetool: no picture frame of %s, or no class %s\n", from, to);
        return 1;
    }
    frame->setClassName(String(to));
    const std::string text = encipheredText([&library](std::ostream& out) {
        for (int i = 0; i < library.instanceList.getCount(); ++i) library.instanceList[i]->write(out);
    });
    std::ofstream file(inLibrary(library, "instances.cfg").getText(), std::ios::binary | std::ios::trunc);
    file << text;
    file.flush();
    if (!file) return 1;
    std::printf("%s\n", frame->getName().getText());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: archivetool make <library> <instance> <archive> [class] | list <library>\n");
        return 2;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(argv[2], error)) {
        std::fprintf(stderr, "archivetool: no library folder %s\n", argv[2]);
        return 2;
    }
    Library library;
    library.workingDirectory = String(argv[2]);
    FileServices files;
    if (!loadPictureFrames(library, files)) {
        return 1;
    }
    if (std::strcmp(argv[1], "make") == 0 && (argc == 5 || argc == 6)) {
        return make(library, argv[3], argv[4], argc == 6 ? argv[5] : nullptr);
    }
    if (std::strcmp(argv[1], "list") == 0) {
        return list(library);
    }
    if (std::strcmp(argv[1], "retype") == 0 && argc == 5) {
        return retype(library, argv[3], argv[4]);
    }
    return 2;
}
