// Saves a library for the tests that interrupt saves, in a process of its own. Each pass either installs the
// received archive (a picture frame and its picture) or, when the picture frame with the given comment is there,
// takes it and its picture out again, and saves, as the program does.
//   librarysaver once <library folder> <archive> <comment>   one pass
//   librarysaver loop <library folder> <archive> <comment>   passes until the process is killed
//   librarysaver cut <library folder> <archive> <step>       installs and saves, and the power goes after the
//                                                            named step of the file seam ("flush library.commit")
#include "library/Library.h"
#include "library/LibraryEdits.h"
#include "library/PictureFrameLibrary.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/Path.h"
#include "foundation/Util.h"
#include "tests/library/PowerCutSystem.h"
#include "tests/library/RecordingSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace kw;
using namespace kw::wv;

namespace {

PictureFrameDescription* frameWithComment(const Library& library, const char* comment) {
    for (int i = 0; i < library.instanceList.getCount(); ++i) {
        if (library.instanceList[i]->getComment() == comment) {
            return library.instanceList[i];
        }
    }
    return nullptr;
}

// The picture's files go only once no saved library names them any more.
bool takeOut(Library& library, PictureFrameDescription* frame, SystemServices& system) {
    String face;
    TextureDescription* picture = nullptr;
    frame->getMaterialTexture(String(FaceMaterial), face);
    removePictureFrame(library, frame, Removal::ByUser);
    std::vector<Path> files;
    if (library.textures.get(&face, picture)) {
        Path file(library.workingDirectory);
        file.append(Path(face));
        files = {file, Path(picture->getSource())};
        removePicture(library, picture, Removal::ByUser);
    }
    if (!saveDescriptions(library, system)) {
        return false;
    }
    for (const Path& file : files) {
        Util::deleteFile(file);
    }
    return true;
}

bool pass(Library& library, const String& archive, const char* comment, SystemServices& system) {
    if (PictureFrameDescription* received = frameWithComment(library, comment)) {
        return takeOut(library, received, system);
    }
    return installArchive(library, archive, system).result == InstallResult::Installed && saveDescriptions(library, system);
}

int cut(Library& library, const String& archive, const char* step) {
    kw::test::PowerCutSystem disk(library.workingDirectory.getText());
    disk.cutAfterStep = step;
    if (installArchive(library, archive, disk).result == InstallResult::Installed) {
        saveDescriptions(library, disk);
    }
    disk.cutPower();
    const bool cutThere = std::find(disk.steps.begin(), disk.steps.end(), std::string(step)) != disk.steps.end();
    if (!cutThere) {
        std::fprintf(stderr, "librarysaver: the save has no step \"%s\"\n", step);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: librarysaver once|loop|cut <library folder> <archive> <comment or step>\n");
        return 2;
    }
    Library library;
    library.workingDirectory = String(argv[2]);
    std::error_code error;
    if (!std::filesystem::is_directory(Path(library.workingDirectory).getText(), error)) {
        std::fprintf(stderr, "librarysaver: no library folder %s\n", argv[2]);
        return 2;
    }
    kw::test::RecordingSystem system;
    loadPictureFrames(library, system);
    const String archive(argv[3]);
    if (std::strcmp(argv[1], "cut") == 0) {
        return cut(library, archive, argv[4]);
    }
    if (std::strcmp(argv[1], "once") == 0) {
        return pass(library, archive, argv[4], system) ? 0 : 1;
    }
    while (pass(library, archive, argv[4], system)) {
    }
    return 1;
}
