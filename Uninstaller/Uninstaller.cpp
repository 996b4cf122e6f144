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

// Why something is left, as the last box tells it.
enum class Reason { Unknown, InUse, Denied };

struct LeftItem {
    String name;
    Reason reason = Reason::Unknown;
};

// What could not be removed, for the last box.
using Left = Dar<LeftItem>;

void leave(Left& left, const String& name, Reason reason = Reason::Unknown) {
    LeftItem item;
    item.name = name;
    item.reason = reason;
    left.append(item);
}

const char* reasonText(Reason reason) {
    switch (reason) {
    case Reason::InUse: return " (in use by another program)";
    case Reason::Denied: return " (access denied)";
    case Reason::Unknown: break;
    }
    return "";
}

// Another program (a virus scanner, a backup, an indexer) usually lets go of a file within a second or two: the
// files that could not be deleted are tried again together, for about that long, before they are reported.
const unsigned RetryWait = 250;
const int RetryRounds = 8;

struct Pending {
    Path file;
    Reason reason = Reason::Unknown;
};

// The files of the removal: each is deleted at once where it can be; the others wait to be tried again.
class FileRemover {
public:
    explicit FileRemover(UninstallerSystem& system) : _system(system) {}

    void remove(const Path& file) {
        Reason reason = Reason::Unknown;
        if (!attempt(file, reason)) {
            Pending pending;
            pending.file = file;
            pending.reason = reason;
            _pending.append(pending);
        }
    }

    // Deletes the files directly in dir. Subdirectories are no files here and stay, with whatever they hold.
    void removeFilesIn(const Path& dir) {
        Dar<Path*> entries;
        Util::listDirectory(dir, entries);
        for (int i = 0; i < entries.getCount(); ++i) {
            Path file(dir);
            file.append(*entries[i]);
            if (!Util::isDirectory(file)) {
                remove(file);
            }
            delete entries[i];
        }
    }

    // The files that could not go are tried again until they go or the time is up; what is left then is left.
    void finish(Left& left) {
        for (int round = 0; round < RetryRounds && _pending.getCount() > 0; ++round) {
            _system.sleep(RetryWait);
            Dar<Pending> still;
            for (int i = 0; i < _pending.getCount(); ++i) {
                if (!attempt(_pending[i].file, _pending[i].reason)) {
                    still.append(_pending[i]);
                }
            }
            _pending = still;
        }
        for (int i = 0; i < _pending.getCount(); ++i) {
            String name(_pending[i].file.getText());
            name.replace('/', '\\'); // as the user knows the path
            Util::printf("uninstall:  \"%s\" could not be removed%s\n", name.getText(),
                         reasonText(_pending[i].reason));
            leave(left, name, _pending[i].reason);
        }
        _pending.setCount(0);
    }

private:
    // True when the file is gone afterwards. A deletion the system accepted while another program holds the file
    // (one that allows it) happens only when that program lets go: until then the name is still there, in use.
    bool attempt(const Path& file, Reason& reason) {
        String path(file.getText());
        UninstallerSystem::FileRemoval result = _system.removeFile(path);
        if (!_system.fileExists(path)) {
            return true;
        }
        switch (result) {
        case UninstallerSystem::FileRemoval::Removed:
        case UninstallerSystem::FileRemoval::InUse: reason = Reason::InUse; break;
        case UninstallerSystem::FileRemoval::Denied: reason = Reason::Denied; break;
        case UninstallerSystem::FileRemoval::Missing:
        case UninstallerSystem::FileRemoval::Failed: reason = Reason::Unknown; break;
        }
        return false;
    }

    UninstallerSystem& _system;
    Dar<Pending> _pending;
};

Path below(const Path& folder, const char* name) {
    Path path(folder);
    path.append(Path(name));
    return path;
}

// A library folder's own subfolders, innermost first.
const char* const libraryFolders[] = {"images", "starter/images", "starter"};

void deleteLibraryFiles(FileRemover& files, const Path& library) {
    for (const char* folder : libraryFolders) {
        files.removeFilesIn(below(library, folder));
    }
    files.removeFilesIn(library);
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
    {RegistryRoot::CurrentUser, "Software\\" ZT_VENDOR_FOLDER, false},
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

void removeKeys(UninstallerSystem& system, Left& left) {
    String text;
    for (const KeyRemoval& removal : removedKeys) {
        if (removal.wholeTree) {
            deleteKeyTree(system, removal.root, String(removal.path));
        } else {
            deleteKeyIfEmpty(system, removal.root, String(removal.path));
        }
        if (keyLeft(system, removal)) {
            text.format("%s\\%s", rootName(removal.root), removal.path);
            leave(left, text);
        }
    }
}

// The screensaver the system starts: in the user's desktop settings on the NT family, in SYSTEM.INI on the others.
const char* const DesktopKey = "Control Panel\\Desktop";
const char* const ScreensaverName = "SCRNSAVE.EXE";

// A path as it is compared: no blanks or quotes around it, backslashes only.
String comparable(const String& path) {
    int start = 0;
    int end = path.getLength();
    while (start < end && (path[start] == ' ' || path[start] == '\t' || path[start] == '"')) {
        ++start;
    }
    while (end > start && (path[end - 1] == ' ' || path[end - 1] == '\t' || path[end - 1] == '"')) {
        --end;
    }
    String text(path.getText(), start, end);
    text.replace('/', '\\');
    return text;
}

// The names the system may know the program by: as the product wrote it, and its short and long forms.
Dar<String> programNames(UninstallerSystem& system, const String& program) {
    Dar<String> names;
    names.append(program);
    names.append(system.getShortPath(program));
    names.append(system.getLongPath(program));
    return names;
}

// A setting names the program as written, or through its long form (another short name of the same file).
bool settingNamesProgram(UninstallerSystem& system, const String& setting, const Dar<String>& names) {
    if (namesProgram(setting, names)) {
        return true;
    }
    String text = comparable(setting);
    return text.getLength() > 0 && namesProgram(system.getLongPath(text), names);
}

// Only a setting that names this program goes, and with it the screensaver's activation: the system would
// otherwise go on starting a program that is no longer there. Another screensaver is the user's choice and stays.
void clearScreensaver(UninstallerSystem& system, const String& windows, const String& program, Left& left) {
    Dar<String> names = programNames(system, program);
    String desktop(DesktopKey);
    String setting;
    bool named = false;
    if (system.readValue(RegistryRoot::CurrentUser, desktop, ScreensaverName, setting) &&
        settingNamesProgram(system, setting, names)) {
        named = true;
        if (!system.deleteValue(RegistryRoot::CurrentUser, desktop, ScreensaverName)) {
            String text;
            text.format("HKEY_CURRENT_USER\\%s\\%s", DesktopKey, ScreensaverName);
            leave(left, text);
        }
    }
    String systemIni;
    systemIni.format("%s\\SYSTEM.INI", windows.getText());
    if (system.readProfileString(systemIni, "boot", ScreensaverName, setting) &&
        settingNamesProgram(system, setting, names)) {
        named = true;
        if (!system.deleteProfileString(systemIni, "boot", ScreensaverName)) {
            String text;
            text.format("%s [boot] %s", systemIni.getText(), ScreensaverName);
            leave(left, text);
        }
    }
    if (named) {
        system.writeValue(RegistryRoot::CurrentUser, desktop, "ScreenSaveActive", String("0"));
        system.deactivateScreensaver();
    }
}

// What the user can do about it: close what holds files in use; the rest needs the administrator's rights.
const char* advice(const Left& left) {
    bool inUse = false;
    bool other = false;
    for (int i = 0; i < left.getCount(); ++i) {
        if (left[i].reason == Reason::InUse) {
            inUse = true;
        } else {
            other = true;
        }
    }
    if (inUse && other) {
        return "Close the programs that use the files in use, then run the uninstaller again as an administrator.";
    }
    if (inUse) {
        return "Close the programs that use them, then run the uninstaller again.";
    }
    return "Run the uninstaller again as an administrator to remove them.";
}

void report(UserDialogs& user, const Left& left) {
    if (left.getCount() == 0) {
        user.showInformation(String("Zintaro has been uninstalled"), String("Removal complete"));
        return;
    }
    const int Shown = 12;
    String text("Zintaro could not be removed completely. These are left:\n");
    for (int i = 0; i < left.getCount() && i < Shown; ++i) {
        text.append('\n');
        text.append(left[i].name);
        text.append(String(reasonText(left[i].reason)));
    }
    if (left.getCount() > Shown) {
        String more;
        more.format("\n... and %d more", left.getCount() - Shown);
        text.append(more);
    }
    text.append(String("\n\n"));
    text.append(String(advice(left)));
    user.showWarning(text, String("Removal incomplete"));
}

} // namespace

bool namesProgram(const String& setting, const Dar<String>& programNames) {
    String text = comparable(setting);
    if (text.getLength() == 0) {
        return false;
    }
    for (int i = 0; i < programNames.getCount(); ++i) {
        String name = comparable(programNames[i]);
        if (name.getLength() > 0 && text.equalsIgnoreCase(name.getText())) {
            return true;
        }
    }
    return false;
}

int uninstall(UninstallerSystem& system, UserDialogs& user) {
    String appData = system.getApplicationDataDirectory();
    String userLibrary;
    if (appData.getLength() > 0) {
        userLibrary.format("%s\\" ZT_VENDOR_FOLDER "\\pictureFrames", appData.getText());
    }
    if (!user.askYesNo(question(userLibrary), String("Are you sure?"))) {
        return 0;
    }

    String windows = system.getWindowsDirectory();
    String text;
    text.format("%s\\Zintaro.scr", windows.getText());
    String programName(text);
    Path program(text);
    text.format("%s\\" ZT_VENDOR_FOLDER, windows.getText());
    Path maker(text);
    Path pictureFrames = below(maker, "pictureFrames");
    Left left;
    FileRemover files(system);

    // First, while the program's file is there to tell its other names.
    trace(__LINE__);
    clearScreensaver(system, windows, programName, left);
    trace(__LINE__);
    files.remove(program);
    trace(__LINE__);
    deleteLibraryFiles(files, pictureFrames);
    trace(__LINE__);
    files.removeFilesIn(maker);
    trace(__LINE__);
    String partial;
    if (userLibrary.getLength() > 0) {
        // With it the folder an interrupted first start left.
        partial.format("%s.partial", userLibrary.getText());
        deleteLibraryFiles(files, Path(userLibrary));
        deleteLibraryFiles(files, Path(partial));
    }

    trace(__LINE__);
    files.finish(left);
    if (userLibrary.getLength() > 0) {
        removeLibraryFolders(Path(partial));
        removeLibraryFolders(Path(userLibrary));
        text.format("%s\\" ZT_VENDOR_FOLDER, appData.getText());
        Util::removeDirectory(Path(text));
    }
    removeLibraryFolders(pictureFrames);
    Util::removeDirectory(maker);

    trace(__LINE__);
    removeKeys(system, left);

    report(user, left);
    return 0;
}

} // namespace kw::wv
