/*
 * Sets up the user's library folder and keeps it current from the old library folders, the starter
 * library and the installation. prepareLibraryFolder fills a new folder under a ".partial" name
 * and renames it at the end; the other two steps work on the finished folder, so they come after
 * it. keepClassesInStep refreshes the installed files that are not the user's own. relocateSources
 * points pictures at the folder's own images and needs the library's texture list filled first.
 */
#include "library/LibraryFolder.h"

#include "library/Library.h"
#include "library/FileServices.h"
#include "description/TextureDescription.h"
#include "foundation/Util.h"

#include <cctype>
#include <set>
#include <string>

namespace kw::wv {

namespace {

using Entries = std::vector<FileServices::FolderEntry>;

const char* const ImagesFolder = "images";

String inFolder(const String& folder, const String& name) {
    String path;
    path.format("%s\\%s", folder.getText(), name.getText());
    return path;
}

// Changes the text byte for byte, so the result keeps its length; relocateSources relies on that
// when it cuts the original path at an offset measured on the lowered one.
std::string lowered(const String& text) {
    std::string result(text.getText());
    for (char& c : result) {
        // tolower takes no negative values except EOF, and a plain char above 127 may be negative,
        // hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// Windows names are the same in any case; both separators are one.
std::string comparable(const String& path) {
    std::string result = lowered(path);
    for (char& c : result) {
        if (c == '/') {
            c = '\\';
        }
    }
    return result;
}

bool endsWith(const std::string& text, const char* end) {
    std::string tail(end);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Only the entry's name is lowered here, so name must already be in lower case.
const FileServices::FolderEntry* find(const Entries& entries, const char* name) {
    for (const FileServices::FolderEntry& entry : entries) {
        if (lowered(entry.name) == name) {
            return &entry;
        }
    }
    return nullptr;
}

bool holdsLibrary(const String& folder, FileServices& files) {
    Entries entries;
    if (!files.listFolder(folder, entries)) {
        return false;
    }
    for (const FileServices::FolderEntry& entry : entries) {
        // Class files alone do not make a library; it takes a file of the user's own or, below, an
        // images folder with something in it.
        if (!entry.folder && isUserLibraryFile(entry.name)) {
            return true;
        }
    }
    Entries images;
    return find(entries, ImagesFolder) != nullptr && files.listFolder(inFolder(folder, String(ImagesFolder)), images) &&
           !images.empty();
}

// One copy, waiting for a program that holds either file for a moment.
FileResult copyOne(const String& from, const String& to, FileServices& files) {
    return files.retrying([&] { return files.copyFile(from, to); });
}

// The files directly in from; false at the first that cannot be copied, with the reason in problem.
bool copyFiles(const String& from, const String& to, FileServices& files, int& copied, String& problem) {
    Entries entries;
    files.listFolder(from, entries);
    for (const FileServices::FolderEntry& entry : entries) {
        if (entry.folder) {
            continue;
        }
        const FileResult copy = copyOne(inFolder(from, entry.name), inFolder(to, entry.name), files);
        if (!copy) {
            Util::printf("Couldn't copy \"%s\" to \"%s\"\n", inFolder(from, entry.name).getText(), to.getText());
            problem = faultText(copy.fault, entry.name);
            return false;
        }
        ++copied;
    }
    return true;
}

// A library folder's files and its pictures; other folders in it (a backup, the starter template) are not the
// library's.
bool copyLibrary(const String& from, const String& to, FileServices& files, int& copied, String& problem) {
    String images(ImagesFolder);
    if (!copyFiles(from, to, files, copied, problem)) {
        return false;
    }
    Entries pictures;
    // A library without an images folder is complete with its files alone, so this is a success.
    if (!files.listFolder(inFolder(from, images), pictures)) {
        return true;
    }
    if (!files.makeFolder(inFolder(to, images))) {
        Util::printf("Couldn't create \"%s\"\n", inFolder(to, images).getText());
        problem = faultText(FileFault::Other, images);
        return false;
    }
    // The count runs on from the first call, so the log's number covers files and pictures
    // together.
    return copyFiles(inFolder(from, images), inFolder(to, images), files, copied, problem);
}

// Fills the new folder from the old places, or from the starter library when none holds a library.
bool fillNewFolder(const LibraryPlaces& places, const String& folder, FileServices& files, String& problem) {
    bool carried = false;
    // Each old folder that holds a library is copied, not just the first, and the starter library
    // serves only when none did. One failed copy ends the whole setup.
    for (const String& old : places.oldFolders) {
        if (!holdsLibrary(old, files)) {
            continue;
        }
        int copied = 0;
        if (!copyLibrary(old, folder, files, copied, problem)) {
            return false;
        }
        // The log names the user's folder, since the folder being filled is the partial one that
        // gets renamed.
        Util::printf("Carried over %d files of the library from \"%s\" to \"%s\"\n", copied, old.getText(),
                     places.userFolder.getText());
        carried = true;
    }
    if (carried) {
        return true;
    }
    int copied = 0;
    if (!copyLibrary(places.starterFolder, folder, files, copied, problem)) {
        return false;
    }
    Util::printf("Copied the starter library (%d files) from \"%s\" to \"%s\"\n", copied,
                 places.starterFolder.getText(), places.userFolder.getText());
    return true;
}

} // namespace

bool isUserLibraryFile(const String& name) {
    std::string n = lowered(name);
    // "tex" and exactly four digits: "tex0012" passes, "tex12" and "tex0012.bmp" fail on length,
    // and "texture" has the length but not the digits.
    bool textureFile = n.size() == 7 && n.compare(0, 3, "tex") == 0 &&
                       n.find_first_not_of("0123456789", 3) == std::string::npos;
    // ".tmp" must end the name, as in "instances.cfg.tmp", while ".unreadable" may stand anywhere
    // in it.
    return n == "instances.cfg" || n == "textures.cfg" || textureFile || n == "email.pfa" || endsWith(n, ".tmp") ||
           n.find(".unreadable") != std::string::npos;
}

bool prepareLibraryFolder(const LibraryPlaces& places, FileServices& files) {
    String problem;
    return prepareLibraryFolder(places, files, problem);
}

bool prepareLibraryFolder(const LibraryPlaces& places, FileServices& files, String& problem) {
    Entries entries;
    // Setup gives the folder this name only by its last step, the rename, so a folder that can be
    // listed is taken as complete and is not filled again.
    if (files.listFolder(places.userFolder, entries)) {
        return true;
    }
    String partial;
    partial.format("%s.partial", places.userFolder.getText());
    if (files.listFolder(partial, entries)) {
        Util::printf("Setting up \"%s\" again from the beginning: an earlier start did not finish it\n",
                     places.userFolder.getText());
    }
    // What an interrupted start left is thrown away, not continued, because nothing records which
    // of its copies were finished.
    if (!files.removeFolder(partial) || !files.makeFolder(partial)) {
        Util::printf("Couldn't create \"%s\"\n", partial.getText());
        problem.format("the folder \"%s\" could not be made", places.userFolder.getText());
        return false;
    }
    // The partial folder stays behind on failure; the next start finds it and begins anew. The
    // copy has already put the reason in problem.
    if (!fillNewFolder(places, partial, files, problem)) {
        Util::printf("The library is not set up yet; the next start tries again\n");
        return false;
    }
    if (!files.renameFolder(partial, places.userFolder)) {
        Util::printf("Couldn't rename \"%s\" to \"%s\"\n", partial.getText(), places.userFolder.getText());
        problem.format("the folder \"%s\" could not be made", places.userFolder.getText());
        return false;
    }
    return true;
}

int keepClassesInStep(const LibraryPlaces& places, FileServices& files) {
    String problem;
    return keepClassesInStep(places, files, problem);
}

int keepClassesInStep(const LibraryPlaces& places, FileServices& files, String& problem) {
    Entries installed;
    Entries own;
    // Without a user folder to list there is nothing to compare with, so prepareLibraryFolder has
    // to succeed first.
    if (!files.listFolder(places.installFolder, installed) || !files.listFolder(places.userFolder, own)) {
        return 0;
    }
    int copied = 0;
    for (const FileServices::FolderEntry& entry : installed) {
        // An "instances.cfg" in the install folder must not replace the user's own, so such files
        // are passed over.
        if (entry.folder || isUserLibraryFile(entry.name)) {
            continue;
        }
        const FileServices::FolderEntry* copy = find(own, lowered(entry.name).c_str());
        // Size and time must both match to skip the copy. The test is for difference, not age, so
        // a user's copy that is newer than the installed file is replaced too.
        if (copy != nullptr && !copy->folder && copy->size == entry.size && copy->modified == entry.modified) {
            continue;
        }
        const FileResult outcome =
            copyOne(inFolder(places.installFolder, entry.name), inFolder(places.userFolder, entry.name), files);
        if (!outcome) {
            Util::printf("Couldn't copy the installed \"%s\" into \"%s\"\n", entry.name.getText(),
                         places.userFolder.getText());
            // The user is told the first failure; later ones are only logged, and the remaining
            // files still get their turn.
            if (problem.getLength() == 0) {
                problem = faultText(outcome.fault, entry.name);
            }
            continue;
        }
        Util::printf("Copied the installed \"%s\" into \"%s\"\n", entry.name.getText(), places.userFolder.getText());
        ++copied;
    }
    return copied;
}

int relocateSources(Library& library, const LibraryPlaces& places, FileServices& files) {
    String images(ImagesFolder);
    String ownImages = inFolder(places.userFolder, images);
    Entries entries;
    files.listFolder(ownImages, entries);
    std::set<std::string> own;
    for (const FileServices::FolderEntry& entry : entries) {
        own.insert(lowered(entry.name));
    }
    std::vector<std::string> sharedImages;
    for (const String& old : places.oldFolders) {
        // The closing backslash keeps a folder such as "images2" from matching as "images".
        sharedImages.push_back(comparable(inFolder(old, images)) + "\\");
    }
    sharedImages.push_back(comparable(inFolder(places.starterFolder, images)) + "\\");

    int changed = 0;
    for (int i = 0; i < library.textureList.getCount(); ++i) {
        TextureDescription* texture = library.textureList[i];
        std::string source = comparable(texture->getSource());
        for (const std::string& shared : sharedImages) {
            // For a shared "c:\old\images\" (14 characters), the source "C:/Old/images/Cat.bmp"
            // matches in its comparable form and leaves "cat.bmp" as the name. A source that is
            // just the folder is passed over.
            if (source.compare(0, shared.size(), shared) != 0 || source.size() == shared.size()) {
                continue;
            }
            std::string name = source.substr(shared.size());
            // Setup copies only the files directly in images, so a picture in a subfolder, or one
            // with no file of that name in the user's images, keeps its old source.
            if (name.find('\\') != std::string::npos || own.count(name) == 0) {
                continue;
            }
            // Cut from the original text, not the lowered one, so the file name keeps its case:
            // "Cat.bmp".
            String relocated = inFolder(ownImages, String(texture->getSource().getText() + shared.size()));
            Util::printf("The picture \"%s\" is now \"%s\"\n", texture->getSource().getText(), relocated.getText());
            texture->setSource(relocated);
            ++changed;
            // The source has changed, so the remaining shared folders no longer apply to it.
            break;
        }
    }
    return changed;
}

} // namespace kw::wv
