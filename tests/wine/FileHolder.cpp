// Test helper run under Wine: holds a file the way a virus scanner, a backup tool or an indexer does, so that no
// other program can open, replace or delete it for a while.
//   FileHolder <path> <seconds>
// Opens the existing file with share mode 0 (no other opening of any kind is allowed), then creates the marker
// file "<path>.held" to say that it holds it, keeps it for the seconds (a fraction allowed), closes it, deletes
// the marker and ends with 0. Ends with 1 when the file cannot be opened or the marker cannot be made, with 2 on a
// wrong command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: FileHolder <path> <seconds>\n");
        return 2;
    }
    const char* path = argv[1];
    double seconds = std::atof(argv[2]);
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "FileHolder: cannot open %s (error %lu)\n", path, GetLastError());
        return 1;
    }
    char marker[MAX_PATH + 8];
    if (std::strlen(path) > MAX_PATH) {
        std::fprintf(stderr, "FileHolder: path too long for its marker: %s\n", path);
        CloseHandle(file);
        return 1;
    }
    std::snprintf(marker, sizeof marker, "%s.held", path);
    HANDLE held = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "FileHolder: cannot create %s (error %lu)\n", marker, GetLastError());
        CloseHandle(file);
        return 1;
    }
    CloseHandle(held);
    Sleep(seconds > 0 ? static_cast<DWORD>(seconds * 1000) : 0);
    CloseHandle(file);
    DeleteFileA(marker);
    return 0;
}
