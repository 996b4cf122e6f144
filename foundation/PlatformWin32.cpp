// Win32 implementations of the platform services.
#ifdef _WIN32

#include "foundation/Platform.h"

#include "foundation/Dar.h"
#include "foundation/Path.h"
#include "foundation/String.h"

#include <windows.h>

namespace kw::platform {

void debugOutput(const char* text) { OutputDebugStringA(text); }

unsigned tickCount() { return GetTickCount(); }

unsigned microsecondCount() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    const unsigned long long f = static_cast<unsigned long long>(frequency.QuadPart);
    const unsigned long long c = static_cast<unsigned long long>(count.QuadPart);
    return static_cast<unsigned>(c / f * 1000000ull + c % f * 1000000ull / f);
}

void sleep(unsigned milliseconds) { Sleep(milliseconds); }

bool isDirectory(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool makeDirectory(const char* path) { return CreateDirectoryA(path, nullptr) != 0; }

bool removeDirectory(const char* path) { return RemoveDirectoryA(path) != 0; }

void listDirectory(const char* dir, Dar<Path*>& entries) {
    String pattern(dir);
    pattern.append(String("/*"));
    pattern.replace('/', '\\');
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.getText(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if (found.cFileName[0] != '.') {
            entries.append(new Path(found.cFileName));
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

} // namespace kw::platform

#endif
