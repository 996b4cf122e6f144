// Entry of Uninstaller.exe: the removal run over the real registry, file system and the program's message boxes.
#include "Uninstaller/Uninstaller.h"
#include "win32/MessageBoxDialogs.h"
#include "win32/ShellFolders.h"

#include <windows.h>

namespace {

using kw::String;
using kw::wv::RegistryRoot;

// Turns Win32 ANSI calls into the small results the removal decides on, and holds no state between
// calls. A key from openKey() must go back through closeKey(); the other registry methods open and
// close their own handle.
class Win32UninstallerSystem : public kw::wv::UninstallerSystem {
public:
    String getWindowsDirectory() override {
        char directory[4096];
        UINT length = GetWindowsDirectoryA(directory, sizeof directory);
        // On success the length leaves out the terminator; for a buffer that is too small it is
        // the size needed. Either failure therefore ends as an empty string, never as unset buffer
        // contents.
        if (length == 0 || length >= sizeof directory) {
            directory[0] = '\0';
        }
        return String(directory);
    }

    String getApplicationDataDirectory() override {
        return kw::wv::getShellFolder(kw::wv::ShellFolder::ApplicationData);
    }

    Key openKey(RegistryRoot root, const String& path) override {
        HKEY key;
        // A missing key is created here, so deleteKeyTree() on an absent key makes it, deletes it
        // again and can still return true. The handle only serves enumeration; deletion goes by
        // root and path.
        if (RegCreateKeyExA(handle(root), path.getText(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ENUMERATE_SUB_KEYS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
            return nullptr;
        }
        return key;
    }

    Enumeration enumerateSubkey(Key key, int index, String& name) override {
        char text[1024];
        // The call reads this as the buffer size and overwrites it with the name's length, so it
        // has to be set afresh for each index.
        DWORD length = sizeof text;
        LONG result = RegEnumKeyExA(static_cast<HKEY>(key), static_cast<DWORD>(index), text, &length, nullptr,
                                    nullptr, nullptr, nullptr);
        // The end of the list is kept apart from errors because deleteKeyIfEmpty() takes only
        // NoMoreItems at index 0 as proof of emptiness; a failed enumeration leaves the key in
        // place.
        if (result == ERROR_NO_MORE_ITEMS) {
            return Enumeration::NoMoreItems;
        }
        if (result != ERROR_SUCCESS) {
            return Enumeration::Failed;
        }
        name.setText(text);
        return Enumeration::Found;
    }

    bool deleteKey(RegistryRoot root, const String& path) override {
        return RegDeleteKeyA(handle(root), path.getText()) == ERROR_SUCCESS;
    }

    void closeKey(Key key) override { RegCloseKey(static_cast<HKEY>(key)); }

    bool keyExists(RegistryRoot root, const String& path) override {
        HKEY key;
        // Opening instead of creating matters: keyLeft() asks right after a deletion, and a
        // creating call would bring the key back.
        if (RegOpenKeyExA(handle(root), path.getText(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    }

    bool readValue(RegistryRoot root, const String& key, const char* name, String& value) override {
        HKEY opened;
        if (RegOpenKeyExA(handle(root), key.getText(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
            return false;
        }
        char text[4096];
        DWORD type = 0;
        // One byte is held back for the terminator added below: at most 4095 bytes arrive, so
        // text[size] is at worst the last element. A longer value fails the query and reads as no
        // value.
        DWORD size = sizeof text - 1;
        LONG result = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(opened);
        if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
            return false;
        }
        text[size] = '\0'; // a stored text need not end with its terminator
        value.setText(text);
        return true;
    }

    bool deleteValue(RegistryRoot root, const String& key, const char* name) override {
        HKEY opened;
        LONG result = RegOpenKeyExA(handle(root), key.getText(), 0, KEY_SET_VALUE, &opened);
        // Without the key there is no value either, which counts as success just like a missing
        // value below.
        if (result == ERROR_FILE_NOT_FOUND) {
            return true;
        }
        if (result != ERROR_SUCCESS) {
            return false;
        }
        result = RegDeleteValueA(opened, name);
        RegCloseKey(opened);
        return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    }

    bool writeValue(RegistryRoot root, const String& key, const char* name, const String& value) override {
        HKEY opened;
        if (RegOpenKeyExA(handle(root), key.getText(), 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS) {
            return false;
        }
        // The size of a REG_SZ value includes its terminator: "0" is stored as two bytes.
        LONG result = RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.getText()),
                                     static_cast<DWORD>(value.getLength() + 1));
        RegCloseKey(opened);
        return result == ERROR_SUCCESS;
    }

    bool readProfileString(const String& file, const char* section, const char* name, String& value) override {
        char text[4096];
        // With an empty default, a missing entry and an empty one both give length 0, and both are
        // reported as false.
        DWORD length = GetPrivateProfileStringA(section, name, "", text, sizeof text, file.getText());
        if (length == 0) {
            return false;
        }
        value.setText(text);
        return true;
    }

    bool deleteProfileString(const String& file, const char* section, const char* name) override {
        // A null value makes the call remove the entry itself rather than leave it with empty
        // text.
        return WritePrivateProfileStringA(section, name, nullptr, file.getText()) != 0;
    }

    // Neither written to the profile (the setting is) nor broadcast, as the program switches it on.
    void deactivateScreensaver() override { SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0); }

    String getShortPath(const String& path) override {
        char text[4096];
        DWORD length = GetShortPathNameA(path.getText(), text, sizeof text);
        // Zero means failure, and a length of the buffer size or more means nothing usable was
        // copied. Both give an empty name, which namesProgram() skips.
        return String(length > 0 && length < sizeof text ? text : "");
    }

    String getLongPath(const String& path) override {
        char text[4096];
        DWORD length = GetLongPathNameA(path.getText(), text, sizeof text);
        return String(length > 0 && length < sizeof text ? text : "");
    }

    FileRemoval removeFile(const String& path) override {
        if (DeleteFileA(path.getText())) {
            return FileRemoval::Removed;
        }
        // The error code has to be read before any other system call can replace it.
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return FileRemoval::Missing;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return FileRemoval::InUse;
        // Read-only files also end here. FileRemover retries them like the others; the reason only
        // changes the final message.
        case ERROR_ACCESS_DENIED: return FileRemoval::Denied;
        default: return FileRemoval::Failed;
        }
    }

    // A name whose attributes cannot be read for another reason than its absence (a deletion still pending) is
    // still there.
    bool fileExists(const String& path) override {
        DWORD attributes = GetFileAttributesA(path.getText());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        }
        DWORD error = GetLastError();
        // After DeleteFileA succeeds on a file someone still holds, this query typically fails
        // with access denied. The result is then true, and attempt() turns Removed into InUse.
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }

    void sleep(unsigned milliseconds) override { Sleep(milliseconds); }

private:
    static HKEY handle(RegistryRoot root) {
        switch (root) {
        case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
        case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
        case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
        }
        // Not reached for the three named roots; it gives every path a return value.
        return HKEY_CURRENT_USER;
    }
};

} // namespace

// Runs the removal on the real system. The exit code is 0 even when the user declines or something
// is left, so only the message boxes tell the outcome.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    Win32UninstallerSystem system;
    kw::wv::MessageBoxDialogs user;
    return kw::wv::uninstall(system, user);
}
