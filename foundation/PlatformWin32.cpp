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

// NTFS keeps a file's name with its metadata, which FlushFileBuffers writes too: no folder to flush of its own.
bool flushFile(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool flushed = FlushFileBuffers(file) != 0;
    return CloseHandle(file) != 0 && flushed;
}

// Write-through: the call returns once the new name is on the disk.
bool replaceFile(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool removeFile(const char* path) { return DeleteFileA(path) != 0; }

} // namespace kw::platform

#endif
