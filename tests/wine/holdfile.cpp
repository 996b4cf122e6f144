// What a virus scanner, a backup tool or an indexer does to a file for a while: holds it open with no sharing at
// all, so that every other program's open, replacement or removal of it fails with a sharing violation.
//   holdfile <file> <seconds> <ready file>   holds the file, then writes the ready file; lets go after the seconds
//                                            or as soon as the ready file is removed
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: holdfile <file> <seconds> <ready file>\n");
        return 2;
    }
    HANDLE held = CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "holdfile: can't open %s (%lu)\n", argv[1], GetLastError());
        return 1;
    }
    FILE* ready = std::fopen(argv[3], "w");
    if (ready == nullptr || std::fclose(ready) != 0) {
        return 1;
    }
    const DWORD until = GetTickCount() + static_cast<DWORD>(std::atof(argv[2]) * 1000);
    while (static_cast<int>(until - GetTickCount()) > 0 && GetFileAttributesA(argv[3]) != INVALID_FILE_ATTRIBUTES) {
        Sleep(20);
    }
    CloseHandle(held);
    return 0;
}
