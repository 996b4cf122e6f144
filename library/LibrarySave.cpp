// Saving the library: "instances.cfg" and "textures.cfg" written enciphered as one change, unreadable ones kept
// aside first, and never fewer picture frames or pictures than there are.
#include "library/PictureFrameLibrary.h"

#include "library/FileServices.h"
#include "library/LibraryCommit.h"
#include "archive/EncipheredFile.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/Util.h"

#include <filesystem>
#include <sstream>

namespace kw::wv {

namespace {

const int KeepAsideAttempts = 100;

// The kept name never ends in ".cfg", so the next start does not take the unreadable file for a class file.
bool keepAside(const Library& library, const char* fileName) {
    const String path = inLibrary(library, fileName);
    // A file that does not exist needs no keeping and counts as success, which also lets a retry
    // pass over one that was already moved.
    if (!Util::exists(Path(path))) {
        return true;
    }
    for (int attempt = 1; attempt <= KeepAsideAttempts; ++attempt) {
        String kept;
        if (attempt == 1) {
            kept.format("%s.unreadable", fileName);
        } else {
            kept.format("%s.unreadable%d", fileName, attempt);
        }
        // A copy kept earlier is never replaced: with "instances.cfg.unreadable" present, attempt
        // 2 tries "instances.cfg.unreadable2".
        if (Util::exists(Path(inLibrary(library, kept.getText())))) {
            continue;
        }
        std::error_code error;
        std::filesystem::rename(Path(path).getText(), Path(inLibrary(library, kept.getText())).getText(), error);
        // The error code overload reports failure without throwing. A failed rename ends the
        // search, and the original stays under its own name.
        if (error) {
            break;
        }
        Util::printf("Kept the unreadable \"%s\" as \"%s\"\n", fileName, kept.getText());
        return true;
    }
    Util::printf("Couldn't keep the unreadable \"%s\"; it is not overwritten\n", fileName);
    return false;
}

} // namespace

// Builds the whole file in memory, so that the commit receives finished bytes; the stream is
// binary because enciphered bytes must not undergo newline translation.
std::string encipheredText(const std::function<void(std::ostream&)>& writeBlocks) {
    std::ostringstream bytes(std::ios::out | std::ios::binary);
    EncipheredFile::write(bytes, writeBlocks);
    return bytes.str();
}

// The refusals come first, before any file is touched. After them the order matters: settle an
// earlier save, set unreadable files aside, build both texts, then commit them together.
SaveResult saveDescriptions(Library& library, FileServices& files) {
    if (library.isReadOnly()) {
        Util::printf("The library was not read whole; it is not saved\n");
        SaveResult refused = SaveResult::failed(FileFault::Other, InstancesFile);
        refused.refusal = library.readOnlyReason;
        return refused;
    }
    if (library.workingDirectory.getLength() == 0) {
        // Never the process's current directory, wherever that happens to be.
        Util::printf("The library has no folder; it is not saved\n");
        return SaveResult::failed(FileFault::Missing, InstancesFile);
    }
    // The floors are the counts at loading or at the last successful save. With a frameFloor of
    // 12, a list of 11 is refused, even if there are more pictures than before.
    if (library.instanceList.getCount() < library.frameFloor || library.textures.getCount() < library.pictureFloor) {
        Util::printf("The library would lose picture frames or pictures the user did not delete; it is not saved\n");
        SaveResult refused = SaveResult::failed(FileFault::Other, InstancesFile);
        refused.refusal = String("fewer picture frames or pictures would be saved than there are, and none was deleted");
        return refused;
    }
    const String& folder = library.workingDirectory;
    settleEarlierSave(folder, {InstancesFile, TexturesFile}, files);
    if (library.keepAsideBeforeSave) {
        bool kept = keepAside(library, InstancesFile);
        // keepAside stands before the && so that the second file is tried even when the first
        // could not be kept.
        kept = keepAside(library, TexturesFile) && kept;
        // The flag stays set after a failure, so the next save tries again before it writes
        // anything.
        library.keepAsideBeforeSave = !kept;
        // Either file alone would make a library of two saves.
        if (!kept) {
            return SaveResult::failed(FileFault::Other, InstancesFile);
        }
    }
    const std::string instances = encipheredText([&library](std::ostream& out) {
        // Picture frames are written in list order, while the pictures below come from the table,
        // whose count is the one checked against pictureFloor.
        for (int i = 0; i < library.instanceList.getCount(); ++i) {
            library.instanceList[i]->write(out);
        }
    });
    const std::string textures = encipheredText([&library](std::ostream& out) {
        for (TextureDescription* texture : valuesOf(library.textures)) {
            texture->write(out);
        }
    });
    const SaveResult saved = commitLibraryFiles(folder, {{InstancesFile, instances}, {TexturesFile, textures}}, files);
    // The floors move only on success. If a save of 6 picture frames fails over a floor of 5, the
    // floor is left at 5 here, so taking the new one back does not block the next save.
    if (saved) {
        library.frameFloor = library.instanceList.getCount();
        library.pictureFloor = library.textures.getCount();
    }
    return saved;
}

} // namespace kw::wv
