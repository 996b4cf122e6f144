// The photographs the benchmarks decode: synthetic camera-like JPEG files, written once per program run into the
// temporary folder and removed when it ends; and the library's own plain decoding to measure them against.
#pragma once

#include <string>

namespace kw::bench {

// A w × h photo-like picture saved at that quality, the same file for every call with the same arguments.
const std::string& photoPath(int w, int h, int quality = 75);

// A file of this program's own in the temporary folder (not created).
std::string scratchPath(const char* name);

// Removes a written file when the program ends.
struct ScratchFile {
    std::string path;
    ~ScratchFile();
};

// The library alone: the header, the default colour output, every scanline into one reused row.
void plainDecode(const char* path);

} // namespace kw::bench
