// The removal of the product: one question, the program file, the installed library's files and directories, the
// user's own library, the product's registry keys and file-type registrations, and one final message that names
// whatever could not be removed. Everything it asks of the system goes through
// UninstallerSystem, so that the order of the stages and every choice run the same in the native tests.
#pragma once

#include "foundation/String.h"

namespace kw::wv {

enum class RegistryRoot { CurrentUser, ClassesRoot, LocalMachine };

class UninstallerSystem {
public:
    using Key = void*;
    enum class Enumeration { Found, NoMoreItems, Failed };

    virtual ~UninstallerSystem() = default;

    // A question box without owner with Yes and No: true only for Yes.
    virtual bool askYesNo(const char* text, const char* caption) = 0;
    // A message box without owner with the information icon.
    virtual void inform(const char* text, const char* caption) = 0;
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
};

// Removes path and every key below it.
bool deleteKeyTree(UninstallerSystem& system, RegistryRoot root, const String& path);
// Removes path only when it has no subkey.
bool deleteKeyIfEmpty(UninstallerSystem& system, RegistryRoot root, const String& path);

// The whole removal: the question, the files, the keys, the last box; 0 in every case. Whatever cannot be removed
// (a file still there, a product key still there) is named in the last box instead of the report of success.
int uninstall(UninstallerSystem& system);

} // namespace kw::wv
