// A private scratch folder per fuzzing process (several workers run side by side): the readers take file names,
// so every input is written to a file there first. The folder is removed when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kw {
namespace wv {

class FuzzScratch {
public:
    // Quiets the diagnostics and creates the folder; called from LLVMFuzzerInitialize.
    static void setUp();

    // The folder, "/dev/shm/zt-fuzz-<pid>" (or under /tmp), without a trailing slash.
    static const std::string& getFolder();
    // getFolder() + "/" + name.
    static std::string getPath(const char* name);

    // Replaces the file name in the scratch folder with the bytes; returns its path.
    static std::string write(const char* name, const uint8_t* data, size_t size);
    // The same, enciphered with the file key behind the "kwcr" marker, as the system's writers store files.
    static std::string writeEnciphered(const char* name, const uint8_t* data, size_t size);

    // Deletes everything in the folder.
    static void clean();
};

} // namespace wv
} // namespace kw
