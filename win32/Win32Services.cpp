/*
 * Connects the program to Windows: a claim on the library folder shared between runs, the window
 * of another run, opening addresses, and settings in the registry. holdLibrary claims a folder
 * through a named mutex and returns false when that name already exists; showLibraryWindow can
 * then bring the other run's dialog forward. The setting methods add HKEY_CURRENT_USER and leave
 * the rest to the registry helpers, whose results they return.
 */
#include "win32/Win32Services.h"

#include "win32/Registry.h"

#include "BuildSettings.h"

#include <shellapi.h>
#include <windows.h>

#include <cctype>
#include <cstring>

namespace kw::wv {

namespace {

// The configuration dialog of another run of the program: its caption begins with the product's name.
BOOL CALLBACK findLibraryWindow(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char text[256] = {};
    char kind[64] = {};
    if (process == GetCurrentProcessId() || !IsWindowVisible(window) || GetWindowTextA(window, text, sizeof text) == 0 ||
        GetClassNameA(window, kind, sizeof kind) == 0) {
        return TRUE;
    }
    // #32770 is the class of the system's dialog boxes. The 9 compared characters are the whole
    // length of "Zintaro (", so whatever follows the bracket does not matter.
    if (std::strcmp(kind, "#32770") == 0 && std::strncmp(text, "Zintaro (", 9) == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

bool Win32Services::holdLibrary(const String& folder) {
    // Names of kernel objects take no backslash, and Windows paths are the same in any case.
    String name("Zintaro library ");
    // C:\Art\Zin becomes c:/art/zin, so two spellings of one folder lead to the same mutex.
    for (int i = 0; i < folder.getLength(); ++i) {
        char c = folder[i] == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(folder[i])));
        name.append(c);
    }
    HANDLE hold = CreateMutexA(nullptr, FALSE, name.getText());
    if (hold == nullptr) {
        return true; // no way to tell: the run goes on as before
    }
    // Must directly follow CreateMutexA, as later calls can overwrite the error. The mutex is not
    // waited on: its mere existence marks the folder as taken, and it exists as long as a handle
    // to it is open, so this one is closed before refusing.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(hold);
        return false;
    }
    _hold = hold;
    return true;
}

void Win32Services::showLibraryWindow() {
    HWND found = nullptr;
    EnumWindows(findLibraryWindow, reinterpret_cast<LPARAM>(&found));
    if (found != nullptr) {
        ShowWindow(found, SW_RESTORE);
        SetForegroundWindow(found);
    }
}

bool Win32Services::openAddress(const String& address) {
    HINSTANCE result = ShellExecuteA(nullptr, "open", address.getText(), nullptr, nullptr, SW_SHOWNORMAL);
    // The shell's own convention: a value above 32 is success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

String Win32Services::getGuideAddress() {
    char windows[MAX_PATH] = {};
    if (GetWindowsDirectoryA(windows, sizeof windows) == 0) {
        return String();
    }
    String guide;
    guide.format("%s\\" ZT_VENDOR_FOLDER "\\Zintaro.html", windows);
    return guide;
}

// A failed read leaves out as it was, so a caller can preset its default there.
bool Win32Services::readFlag(const String& key, const String& name, bool& out) {
    return kw::wv::readRegistryBool(HKEY_CURRENT_USER, key, name, out);
}

bool Win32Services::readNumber(const String& key, const String& name, uint32_t& out) {
    return kw::wv::readRegistryDword(HKEY_CURRENT_USER, key, name, out);
}

bool Win32Services::writeNumber(const String& key, const String& name, uint32_t value) {
    return kw::wv::writeRegistryDword(HKEY_CURRENT_USER, key, name, value);
}

bool Win32Services::readText(const String& key, const String& name, String& out) {
    return kw::wv::readRegistryString(HKEY_CURRENT_USER, key, name, out);
}

bool Win32Services::writeText(const String& key, const String& name, const String& value) {
    return kw::wv::writeRegistryString(HKEY_CURRENT_USER, key, name, value);
}

} // namespace kw::wv
