/*
 * Turns input bytes into files that can be opened by name, in a folder named after the process id.
 * setUp() has to run first, because it chooses the folder from which every path is built. Failing
 * to create that folder or to write a file aborts the process, so that no target goes on with
 * incomplete input.
 */
#include "tests/fuzz/FuzzScratch.h"

#include "archive/EncipheredFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace kw {
namespace wv {

namespace {
std::string folder;

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Folders of fuzzing processes that ended in a crash or were stopped, which never ran their clean-up.
void removeAbandoned(const char* base) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        std::string name = entry.path().filename().string();
        long pid = 0;
        // Signal 0 delivers nothing and only tests whether the process exists. ESRCH means it is
        // gone; a live process of another user gives EPERM, and its folder stays. The test for a
        // positive number keeps kill() from addressing a process group.
        if (std::sscanf(name.c_str(), "zt-fuzz-%ld", &pid) == 1 && pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

void abortWith(const char* what, const std::string& path) {
    std::fprintf(stderr, "fuzz scratch: %s \"%s\"\n", what, path.c_str());
    std::abort();
}
} // namespace

void FuzzScratch::setUp() {
    // A finding is investigated by running the target by hand with ZT_FUZZ_VERBOSE set.
    if (std::getenv("ZT_FUZZ_VERBOSE") == nullptr) {
        setenv("DISABLE_PRINTF", "1", 1);
    }
    // Memory-backed when the system has it: every input is written and read back, often twice.
    std::error_code error;
    const char* base = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
    char name[64];
    std::snprintf(name, sizeof name, "%s/zt-fuzz-%ld", base, static_cast<long>(getpid()));
    folder = name;
    // A dead process may have had this same id. removeAbandoned() would take its folder for a live
    // one, and create_directories() returns false for a folder that already exists.
    removeFolder();
    removeAbandoned(base);
    if (!std::filesystem::create_directories(folder, error)) {
        abortWith("cannot create", folder);
    }
    // Runs on a normal exit but not after abort(), which is why removeAbandoned() exists.
    std::atexit(removeFolder);
}

const std::string& FuzzScratch::getFolder() { return folder; }

std::string FuzzScratch::getPath(const char* name) { return folder + "/" + name; }

std::string FuzzScratch::write(const char* name, const uint8_t* data, size_t size) {
    std::string path = getPath(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // fclose() is checked too, since buffered bytes may fail only when they are flushed.
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        abortWith("cannot write", path);
    }
    return path;
}

std::string FuzzScratch::writeEnciphered(const char* name, const uint8_t* data, size_t size) {
    std::string path = getPath(name);
    bool written = EncipheredFile::create(path.c_str(), [data, size](std::ostream& cipher) {
        cipher.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    });
    if (!written) {
        abortWith("cannot write", path);
    }
    return path;
}

void FuzzScratch::clean() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

} // namespace wv
} // namespace kw
