// The removal of the product: one question, the screensaver setting when it names the program, the program file,
// the installed library's files and directories, the user's own library, the product's registry keys and file-type
// registrations, and one final message that names whatever could not be removed. Everything it asks of the system
// goes through UninstallerSystem and what it asks of the user through UserDialogs, so that the order of the stages and
// every choice run the same in the native tests.
#pragma once

#include "foundation/Dar.h"
#include "foundation/String.h"
#include "foundation/UserDialogs.h"

namespace kw::wv {

enum class RegistryRoot { CurrentUser, ClassesRoot, LocalMachine };

class UninstallerSystem {
public:
    using Key = void*;
    enum class Enumeration { Found, NoMoreItems, Failed };

    virtual ~UninstallerSystem() = default;

    virtual String getWindowsDirectory() = 0;
    // The user's application data folder, below which the user's own library lives; empty when there is none.
    virtual String getApplicationDataDirectory() = 0;

    // Opens path below root with the right to enumerate its subkeys, creating it when it is missing; null when
    // that fails.
    virtual Key openKey(RegistryRoot root, const String& path) = 0;
    // The name of the subkey at index, at most 1023 characters.
    virtual Enumeration enumerateSubkey(Key key, int index, String& name) = 0;
    virtual bool deleteKey(RegistryRoot root, const String& path) = 0;
    virtual void closeKey(Key key) = 0;
    // Whether path exists below root (opened for reading only, never created).
    virtual bool keyExists(RegistryRoot root, const String& path) = 0;

    // A text value of a key; false when the key or the value is missing or holds no text.
    virtual bool readValue(RegistryRoot root, const String& key, const char* name, String& value) = 0;
    // True when the value is gone afterwards (also when it was never there).
    virtual bool deleteValue(RegistryRoot root, const String& key, const char* name) = 0;
    virtual bool writeValue(RegistryRoot root, const String& key, const char* name, const String& value) = 0;
    // An entry of a profile (.ini) file; false when it is missing or empty.
    virtual bool readProfileString(const String& file, const char* section, const char* name, String& value) = 0;
    virtual bool deleteProfileString(const String& file, const char* section, const char* name) = 0;
    // Switches the screensaver off for the running session (the saved setting is written separately).
    virtual void deactivateScreensaver() = 0;
    // The other forms of a file's name, found while the file exists: the short (8.3) form and the long one; empty
    // when the system has none.
    virtual String getShortPath(const String& path) = 0;
    virtual String getLongPath(const String& path) = 0;

    // One attempt to delete a file (never a directory), and how it went.
    enum class FileRemoval { Removed, Missing, InUse, Denied, Failed };
    virtual FileRemoval removeFile(const String& path) = 0;
    // Whether anything but a directory is at path, by its directory entry: the file is never opened, since one that
    // another program holds cannot be. A deletion the system reported may still leave the name until that program
    // lets go.
    virtual bool fileExists(const String& path) = 0;
    virtual void sleep(unsigned milliseconds) = 0;
};

// Whether a screensaver setting names the program under one of its names: without regard to case, the kind of
// slash, and blanks or quotes around it. An empty setting names nothing.
bool namesProgram(const String& setting, const Dar<String>& programNames);

// Removes path and every key below it.
bool deleteKeyTree(UninstallerSystem& system, RegistryRoot root, const String& path);
// Removes path only when it has no subkey.
bool deleteKeyIfEmpty(UninstallerSystem& system, RegistryRoot root, const String& path);

// The whole removal: the question, the screensaver setting, the files, the keys, the last box; 0 in every case. A
// file that cannot be deleted at once (a scanner holding it) is tried again for a moment; whatever cannot be removed
// (a file still there, a product key or setting still there) is named in the last box, a warning, with the reason
// where it is known, instead of the report of success.
int uninstall(UninstallerSystem& system, UserDialogs& user);

} // namespace kw::wv
