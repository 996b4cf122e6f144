#include "Uninstaller/Uninstaller.h"

#include "foundation/Dar.h"
#include "foundation/Path.h"
#include "foundation/Util.h"
#include "library/Settings.h"

namespace kw::wv {

namespace {

// A trace line before each stage: the file's own name (not the build machine's path to it) and the line.
void trace(int line) {
    const char* name = __FILE__;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    Util::printf("%s(%d)\n", name, line);
}

// What could not be removed, for the last box.
using Left = Dar<String>;

void removeFile(const Path& file, Left& left) {
    if (!Util::deleteFile(file) && Util::exists(file) && !Util::isDirectory(file)) {
        String name(file.getText());
        name.replace('/', '\\'); // as the user knows the path
        left.append(name);
    }
}

// Deletes the files directly in dir. Subdirectories are no files to Util::deleteFile and stay, with whatever they
// hold; a file that is still there afterwards is left.
void deleteFilesIn(const Path& dir, Left& left) {
    Dar<Path*> entries;
    Util::listDirectory(dir, entries);
    for (int i = 0; i < entries.getCount(); ++i) {
        Path file(dir);
        file.append(*entries[i]);
        removeFile(file, left);
        delete entries[i];
    }
}

Path below(const Path& folder, const char* name) {
    Path path(folder);
    path.append(Path(name));
    return path;
}

// A library folder's own subfolders, innermost first.
const char* const libraryFolders[] = {"images", "starter/images", "starter"};

void deleteLibraryFiles(const Path& library, Left& left) {
    for (const char* folder : libraryFolders) {
        deleteFilesIn(below(library, folder), left);
    }
    deleteFilesIn(library, left);
}

// Innermost first; a directory that still holds something of someone else's stays.
void removeLibraryFolders(const Path& library) {
    for (const char* folder : libraryFolders) {
        Util::removeDirectory(below(library, folder));
    }
    Util::removeDirectory(library);
}

struct KeyRemoval {
    RegistryRoot root;
    const char* path;
    bool wholeTree; // otherwise only when it has no subkeys (left)
};

// In the order of removal. The maker's key and the uninstall entry go only when nothing is left below them: other
// programs of the maker, or entries that something else put below ours, keep them.
const KeyRemoval removedKeys[] = {
    {RegistryRoot::CurrentUser, SettingsKey, true},
    {RegistryRoot::CurrentUser, "Software\\Orbenta", false},
    {RegistryRoot::ClassesRoot, "Applications\\Zintaro.scr", true},
    {RegistryRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.pfa", true},
    {RegistryRoot::ClassesRoot, "pfa_auto_file", true},
    {RegistryRoot::ClassesRoot, ".pfa", true},
    {RegistryRoot::ClassesRoot, "MIME\\Database\\Content Type\\application/x-ztr-pfa", true},
    {RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintaro", false},
};

} // namespace

bool deleteKeyTree(UninstallerSystem& system, RegistryRoot root, const String& path) {
    UninstallerSystem::Key key = system.openKey(root, path);
    if (key == nullptr) {
        return false;
    }
    // All names first: deleting while enumerating would shift the indices under the enumeration.
    Dar<String> subkeys;
    String name;
    for (int i = 0; system.enumerateSubkey(key, i, name) == UninstallerSystem::Enumeration::Found; ++i) {
        String subkey;
        subkey.format("%s\\%s", path.getText(), name.getText());
        subkeys.append(subkey);
    }
    for (int i = 0; i < subkeys.getCount(); ++i) {
        deleteKeyTree(system, root, subkeys[i]);
    }
    bool deleted = system.deleteKey(root, path);
    system.closeKey(key);
    return deleted;
}

bool deleteKeyIfEmpty(UninstallerSystem& system, RegistryRoot root, const String& path) {
    UninstallerSystem::Key key = system.openKey(root, path);
    if (key == nullptr) {
        return false;
    }
    String name;
    bool empty = system.enumerateSubkey(key, 0, name) == UninstallerSystem::Enumeration::NoMoreItems;
    system.closeKey(key);
    if (!empty) {
        return false;
    }
    return system.deleteKey(root, path);
}

namespace {

String question(const String& userLibrary) {
    String text("Are you sure you want to uninstall Zintaro?");
    if (userLibrary.getLength() > 0) {
        String more;
        more.format("\n\nYour picture frames and their pictures in \"%s\" are removed as well. To keep them, answer "
                    "No and copy that folder elsewhere first.",
                    userLibrary.getText());
        text.append(more);
    }
    return text;
}

// A key of the table that is still there: a whole tree that could not go, or a key that had to go when empty and
// is empty still.
bool keyLeft(UninstallerSystem& system, const KeyRemoval& removal) {
    String path(removal.path);
    if (!system.keyExists(removal.root, path)) {
        return false;
    }
    if (removal.wholeTree) {
        return true;
    }
    UninstallerSystem::Key key = system.openKey(removal.root, path);
    if (key == nullptr) {
        return true;
    }
    String name;
    bool empty = system.enumerateSubkey(key, 0, name) == UninstallerSystem::Enumeration::NoMoreItems;
    system.closeKey(key);
    return empty;
}

const char* rootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case RegistryRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegistryRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    }
    return "";
}

void report(UninstallerSystem& system, const Left& left) {
    if (left.getCount() == 0) {
        system.inform("Zintaro has been uninstalled", "Removal complete");
        return;
    }
    const int Shown = 12;
    String text("Zintaro could not be removed completely. These are left:\n");
    for (int i = 0; i < left.getCount() && i < Shown; ++i) {
        text.append('\n');
        text.append(left[i]);
    }
    if (left.getCount() > Shown) {
        String more;
        more.format("\n... and %d more", left.getCount() - Shown);
        text.append(more);
    }
    text.append(String("\n\nRun the uninstaller again as an administrator to remove them."));
    system.inform(text.getText(), "Removal incomplete");
}

} // namespace

int uninstall(UninstallerSystem& system) {
    String appData = system.getApplicationDataDirectory();
    String userLibrary;
    if (appData.getLength() > 0) {
        userLibrary.format("%s\\Orbenta\\pictureFrames", appData.getText());
    }
    if (!system.askYesNo(question(userLibrary).getText(), "Are you sure?")) {
        return 0;
    }

    String windows = system.getWindowsDirectory();
    String text;
    text.format("%s\\Zintaro.scr", windows.getText());
    Path program(text);
    text.format("%s\\Orbenta", windows.getText());
    Path maker(text);
    Path pictureFrames = below(maker, "pictureFrames");
    Left left;

    trace(__LINE__);
    removeFile(program, left);
    trace(__LINE__);
    deleteLibraryFiles(pictureFrames, left);
    trace(__LINE__);
    deleteFilesIn(maker, left);
    trace(__LINE__);
    if (userLibrary.getLength() > 0) {
        // With it the folder an interrupted first start left.
        text.format("%s.partial", userLibrary.getText());
        deleteLibraryFiles(Path(userLibrary), left);
        deleteLibraryFiles(Path(text), left);
        removeLibraryFolders(Path(text));
        removeLibraryFolders(Path(userLibrary));
        text.format("%s\\Orbenta", appData.getText());
        Util::removeDirectory(Path(text));
    }

    trace(__LINE__);
    removeLibraryFolders(pictureFrames);
    Util::removeDirectory(maker);

    trace(__LINE__);
    for (const KeyRemoval& removal : removedKeys) {
        if (removal.wholeTree) {
            deleteKeyTree(system, removal.root, String(removal.path));
        } else {
            deleteKeyIfEmpty(system, removal.root, String(removal.path));
        }
        if (keyLeft(system, removal)) {
            text.format("%s\\%s", rootName(removal.root), removal.path);
            left.append(text);
        }
    }

    report(system, left);
    return 0;
}

} // namespace kw::wv
