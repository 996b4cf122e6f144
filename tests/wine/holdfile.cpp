// What a virus scanner, a backup tool or an indexer does to files for a while: holds them open with no sharing at
// all, so that every other program's open, replacement or removal of them fails with a sharing violation.
//   holdfile <seconds> <ready file> <file>...   holds the files, then writes the ready file; lets go after the
//                                               seconds or as soon as the ready file is removed
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: holdfile <seconds> <ready file> <file>...\n");
        return 2;
    }
    std::vector<HANDLE> held;
    for (int i = 3; i < argc; ++i) {
        HANDLE file = CreateFileA(argv[i], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "holdfile: can't open %s (%lu)\n", argv[i], GetLastError());
            return 1;
        }
        held.push_back(file);
    }
    const char* ready = argv[2];
    FILE* marker = std::fopen(ready, "w");
    if (marker == nullptr || std::fclose(marker) != 0) {
        return 1;
    }
    const DWORD until = GetTickCount() + static_cast<DWORD>(std::atof(argv[1]) * 1000);
    while (static_cast<int>(until - GetTickCount()) > 0 && GetFileAttributesA(ready) != INVALID_FILE_ATTRIBUTES) {
        Sleep(20);
    }
    for (HANDLE file : held) {
        CloseHandle(file);
    }
    return 0;
}
