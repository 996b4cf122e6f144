// POSIX implementations of the platform services, for the native build.
#ifndef _WIN32

#include "foundation/Platform.h"

#include "foundation/Dar.h"
#include "foundation/Path.h"

#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kw::platform {

void debugOutput(const char* text) { std::fputs(text, stderr); }

unsigned tickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<unsigned>(ts.tv_sec * 1000ull + ts.tv_nsec / 1000000);
}

unsigned microsecondCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<unsigned>(ts.tv_sec * 1000000ull + ts.tv_nsec / 1000);
}

void sleep(unsigned milliseconds) { usleep(milliseconds * 1000u); }

bool isDirectory(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeDirectory(const char* path) { return mkdir(path, 0777) == 0; }

bool removeDirectory(const char* path) { return rmdir(path) == 0; }

void listDirectory(const char* dir, Dar<Path*>& entries) {
    DIR* d = opendir(dir);
    if (d == nullptr) {
        return;
    }
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] != '.') {
            entries.append(new Path(e->d_name));
        }
    }
    closedir(d);
}

} // namespace kw::platform

#endif
