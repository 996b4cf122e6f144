/*
 * Asks the shell for one of two user folders, first by the newer known-folder call and then by the
 * older one. Both helpers report failure as an empty string, which is what sends getShellFolder on
 * to the second and, if that fails too, reaches the caller.
 */
#include "win32/ShellFolders.h"

#include <windows.h>

#include <initializer_list>

namespace kw::wv {

namespace {

// Both calls are looked up at run time: the program also starts on systems that have only one of them, or neither.
using KnownFolderPath = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, wchar_t**);
using FolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, char*);

const GUID RoamingAppData = {0x3eb685db, 0x65f9, 0x4cf6, {0xa0, 0x3a, 0xe3, 0xef, 0x65, 0x72, 0x9f, 0x3d}};
const GUID LocalAppData = {0xf1b32785, 0x6fba, 0x4fcf, {0x9d, 0x55, 0x7b, 0x8e, 0x7f, 0x15, 0x70, 0x91}};
const DWORD KnownFolderCreate = 0x00008000;
const int FolderAppData = 0x001a;
const int FolderLocalAppData = 0x001c;
const int FolderCreate = 0x8000;

template <typename T>
T lookUp(const char* module, const char* name) {
    // The library is left loaded, because the returned pointer is valid only as long as it is.
    HMODULE handle = LoadLibraryA(module);
    return handle == nullptr ? nullptr : reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

String fromKnownFolder(ShellFolder folder) {
    auto call = lookUp<KnownFolderPath>("shell32.dll", "SHGetKnownFolderPath");
    wchar_t* wide = nullptr;
    if (call == nullptr ||
        call(folder == ShellFolder::ApplicationData ? RoamingAppData : LocalAppData, KnownFolderCreate, nullptr,
             &wide) != S_OK) {
        return String();
    }
    char text[MAX_PATH * 4] = {};
    // With -1 the terminating zero is converted and counted too, so success gives at least 1; a
    // path that does not fit in the 1040 bytes gives 0 and ends as an empty string.
    int length = WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    auto release = lookUp<void(WINAPI*)(void*)>("ole32.dll", "CoTaskMemFree");
    if (release != nullptr) {
        release(wide);
    }
    return length > 0 ? String(text) : String();
}

String fromFolderPath(ShellFolder folder) {
    // The create flag travels inside the folder number here: 0x001a becomes 0x801a.
    int id = (folder == ShellFolder::ApplicationData ? FolderAppData : FolderLocalAppData) | FolderCreate;
    for (const char* module : {"shell32.dll", "shfolder.dll"}) {
        auto call = lookUp<FolderPath>(module, "SHGetFolderPathA");
        char text[MAX_PATH] = {};
        if (call != nullptr && call(nullptr, id, nullptr, 0, text) == S_OK) {
            return String(text);
        }
    }
    return String();
}

} // namespace

String getShellFolder(ShellFolder folder) {
    String path = fromKnownFolder(folder);
    if (path.getLength() == 0) {
        path = fromFolderPath(folder);
    }
    path.trimTrailing('\\', 1);
    return path;
}

} // namespace kw::wv
