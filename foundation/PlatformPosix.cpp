// POSIX implementations of the platform services, for the native build.
#ifndef _WIN32

#include "foundation/Platform.h"

#include "foundation/Dar.h"
#include "foundation/Path.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kw::platform {

namespace {

// A new, renamed or removed name reaches the disk with its folder, which is flushed on its own.
bool flushFolderOf(const char* path) {
    // "a/b.txt" gives "a", a bare "b.txt" gives "." and "/b.txt" gives "/", since cutting at slash
    // 0 would leave an empty name that open() refuses.
    std::string folder(path);
    const size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) {
        return false;
    }
    bool flushed = fsync(descriptor) == 0;
    // close() stands first so that the descriptor is released even after a failed fsync().
    return close(descriptor) == 0 && flushed;
}

} // namespace

void debugOutput(const char* text) { std::fputs(text, stderr); }

unsigned tickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The monotonic clock ignores changes to the wall time. The sum is built in 64 bits and cut to
    // 32, so it wraps after about 49.7 days; an unsigned difference of two counts stays right
    // across one wrap.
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

bool fileExists(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool makeDirectory(const char* path) { return mkdir(path, 0777) == 0; }

bool removeDirectory(const char* path) { return rmdir(path) == 0; }

void listDirectory(const char* dir, Dar<Path*>& entries) {
    DIR* d = opendir(dir);
    if (d == nullptr) {
        return;
    }
    while (dirent* e = readdir(d)) {
        // Drops "." and ".." along with hidden names. What is appended is the bare name, without
        // dir.
        if (e->d_name[0] != '.') {
            entries.append(new Path(e->d_name));
        }
    }
    closedir(d);
}

bool flushFile(const char* path) {
    int descriptor = open(path, O_RDONLY);
    if (descriptor < 0) {
        return false;
    }
    bool flushed = fsync(descriptor) == 0;
    flushed = close(descriptor) == 0 && flushed;
    return flushed && flushFolderOf(path);
}

// rename() swaps the name atomically. False can also mean that the swap took place and only the
// folder flush failed.
bool replaceFile(const char* from, const char* to) { return rename(from, to) == 0 && flushFolderOf(to); }

bool removeFile(const char* path) { return unlink(path) == 0 && flushFolderOf(path); }

namespace {

// Closes the descriptor without losing the error that made the caller give up.
bool giveUp(int descriptor) {
    const int error = errno;
    close(descriptor);
    errno = error;
    return false;
}

} // namespace

bool readWholeFile(const char* path, std::string& bytes) {
    bytes.clear();
    const int descriptor = open(path, O_RDONLY);
    if (descriptor < 0) {
        return false;
    }
    struct stat st {};
    // open() accepts a directory for reading, so it is told apart here and EISDIR left for
    // lastFileFault().
    if (fstat(descriptor, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return giveUp(descriptor);
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(descriptor, buffer, sizeof buffer);
        // A signal arrived before any byte was read; nothing is lost, so the read is repeated.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return giveUp(descriptor);
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return close(descriptor) == 0;
}

bool writeWholeFile(const char* path, const std::string& bytes) {
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (descriptor < 0) {
        return false;
    }
    size_t done = 0;
    // write() may take fewer bytes than asked: if 60000 of 100000 go first, the next round starts
    // at offset 60000 with 40000 left. Empty bytes skip the loop and leave an empty file.
    while (done < bytes.size()) {
        const ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                // A write of 0 bytes sets no errno, so a cause is supplied for lastFileFault() to
                // report.
                errno = ENOSPC;
            }
            return giveUp(descriptor);
        }
        done += static_cast<size_t>(n);
    }
    return close(descriptor) == 0;
}

// errno belongs to the latest failing call, so ask before anything else can overwrite it.
FileFault lastFileFault() { return fileFaultOf(errno); }

} // namespace kw::platform

#endif
