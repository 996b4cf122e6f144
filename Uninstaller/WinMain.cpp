// Entry of Uninstaller.exe: the removal run over the real registry, file system and message boxes.
#include "Uninstaller/Uninstaller.h"
#include "win32/ShellFolders.h"

#include <windows.h>

namespace {

using kw::String;
using kw::wv::RegistryRoot;

class Win32UninstallerSystem : public kw::wv::UninstallerSystem {
public:
    bool askYesNo(const char* text, const char* caption) override {
        return MessageBoxA(nullptr, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }

    void inform(const char* text, const char* caption) override {
        MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
    }

    String getWindowsDirectory() override {
        char directory[4096];
        UINT length = GetWindowsDirectoryA(directory, sizeof directory);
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
        if (RegCreateKeyExA(handle(root), path.getText(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ENUMERATE_SUB_KEYS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
            return nullptr;
        }
        return key;
    }

    Enumeration enumerateSubkey(Key key, int index, String& name) override {
        char text[1024];
        DWORD length = sizeof text;
        LONG result = RegEnumKeyExA(static_cast<HKEY>(key), static_cast<DWORD>(index), text, &length, nullptr,
                                    nullptr, nullptr, nullptr);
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
        if (RegOpenKeyExA(handle(root), path.getText(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    }

private:
    static HKEY handle(RegistryRoot root) {
        switch (root) {
        case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
        case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
        case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
        }
        return HKEY_CURRENT_USER;
    }
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    Win32UninstallerSystem system;
    return kw::wv::uninstall(system);
}
