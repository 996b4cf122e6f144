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

// Deletes the files directly in dir. Subdirectories are no files to Util::deleteFile and stay, with whatever they
// hold; nothing that cannot be deleted is reported.
void deleteFilesIn(const Path& dir) {
    Dar<Path*> entries;
    Util::listDirectory(dir, entries);
    for (int i = 0; i < entries.getCount(); ++i) {
        Path file(dir);
        file.append(*entries[i]);
        Util::deleteFile(file);
        delete entries[i];
    }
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

int uninstall(UninstallerSystem& system) {
    if (!system.askYesNo("Are you sure you want to uninstall Zintaro?", "Are you sure?")) {
        return 0;
    }

    String windows = system.getWindowsDirectory();
    String text;
    text.format("%s\\Zintaro.scr", windows.getText());
    Path program(text);
    text.format("%s\\Orbenta", windows.getText());
    Path maker(text);
    text.format("%s\\Orbenta\\pictureFrames", windows.getText());
    Path pictureFrames(text);
    text.format("%s\\images", pictureFrames.getText());
    Path images(text);

    trace(__LINE__);
    Util::deleteFile(program);
    trace(__LINE__);
    deleteFilesIn(images);
    trace(__LINE__);
    deleteFilesIn(pictureFrames);
    trace(__LINE__);
    deleteFilesIn(maker);

    // Innermost first; a directory that still holds something of someone else's stays.
    trace(__LINE__);
    Util::removeDirectory(images);
    Util::removeDirectory(pictureFrames);
    Util::removeDirectory(maker);

    trace(__LINE__);
    for (const KeyRemoval& removal : removedKeys) {
        if (removal.wholeTree) {
            deleteKeyTree(system, removal.root, String(removal.path));
        } else {
            deleteKeyIfEmpty(system, removal.root, String(removal.path));
        }
    }

    system.inform("Zintaro has been uninstalled", "Removal complete");
    return 0;
}

} // namespace kw::wv
