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
    // Whole seconds and the remainder are scaled apart, because count * 1000000 could overflow 64
    // bits on a long-running machine. With f = 10000000 and c = 25000000 this is 2 * 1000000 +
    // 5000000 * 1000000 / 10000000 = 2500000 microseconds. The cast then keeps the low 32 bits.
    return static_cast<unsigned>(c / f * 1000000ull + c % f * 1000000ull / f);
}

void sleep(unsigned milliseconds) { Sleep(milliseconds); }

bool isDirectory(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so without the first test
    // a missing name would pass for a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool fileExists(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool makeDirectory(const char* path) { return CreateDirectoryA(path, nullptr) != 0; }

bool removeDirectory(const char* path) { return RemoveDirectoryA(path) != 0; }

void listDirectory(const char* dir, Dar<Path*>& entries) {
    // "maps/a" becomes "maps\a\*", the search pattern for the entries of that folder.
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
    // FlushFileBuffers needs a handle with write access, though nothing is written here. The wide
    // sharing tolerates other programs that have the file open.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool flushed = FlushFileBuffers(file) != 0;
    return CloseHandle(file) != 0 && flushed;
}

// Write-through: the call returns once the new name is on the disk. Windows refuses to replace a file another
// program holds as refused access; opening it tells a hold (a sharing violation) from a real refusal.
bool replaceFile(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
    }
    if (GetLastError() == ERROR_ACCESS_DENIED) {
        HANDLE probe = CreateFileA(to, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // The probe's error is taken before CloseHandle can replace it. A probe that opens shows
        // no sharing conflict, so the refusal stands.
        const DWORD error = probe == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_ACCESS_DENIED;
        if (probe != INVALID_HANDLE_VALUE) {
            CloseHandle(probe);
        }
        // Leaves one of two codes for lastFileFault(): InUse for a sharing violation, Denied for
        // whatever else the probe met.
        SetLastError(error == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
    }
    return false;
}

bool removeFile(const char* path) { return DeleteFileA(path) != 0; }

namespace {

// Closes the handle without losing the error that made the caller give up.
bool giveUp(HANDLE file) {
    DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return false;
}

} // namespace

bool readWholeFile(const char* path, std::string& bytes) {
    bytes.clear();
    // Without FILE_SHARE_WRITE the open would end in a sharing violation while another program
    // holds the file for writing.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    char buffer[65536];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) {
            return giveUp(file);
        }
        // Success with 0 bytes is how ReadFile reports the end of a file.
        if (read == 0) {
            break;
        }
        bytes.append(buffer, read);
    }
    return CloseHandle(file) != 0;
}

bool writeWholeFile(const char* path, const std::string& bytes) {
    // CREATE_ALWAYS empties an existing file at once. Until the handle is closed others may read
    // the file but not write or delete it.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a 32-bit count, so the size_t rest is limited before the cast: 150000
        // bytes go as 65536, 65536 and 18928.
        const DWORD chunk = static_cast<DWORD>(bytes.size() - done < 65536 ? bytes.size() - done : 65536);
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) {
            return giveUp(file);
        }
        if (written == 0) {
            // WriteFile reported success yet moved nothing. Trying again might never end, so the
            // call gives up, with a cause set that lastFileFault() turns into DiskFull.
            SetLastError(ERROR_DISK_FULL);
            return giveUp(file);
        }
        done += written;
    }
    return CloseHandle(file) != 0;
}

FileFault lastFileFault() {
    // The code is kept per thread and replaced by later calls, so it has to be read right after
    // the failure. A missing folder on the way counts as Missing, like the file itself.
    switch (GetLastError()) {
    case ERROR_SUCCESS:
        return FileFault::Other;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return FileFault::Missing;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return FileFault::InUse;
    case ERROR_ACCESS_DENIED:
        return FileFault::Denied;
    case ERROR_WRITE_PROTECT:
        return FileFault::ReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FileFault::DiskFull;
    default:
        return FileFault::Other;
    }
}

} // namespace kw::platform

#endif
