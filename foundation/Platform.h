// The few operating-system services the portable core needs, one implementation per platform
// (PlatformWin32.cpp, PlatformPosix.cpp).
#pragma once

#include "foundation/FileFault.h"

#include <string>

namespace kw {

template <typename T>
class Dar;
class Path;

namespace platform {

void debugOutput(const char* text);
unsigned tickCount();
// A finer count for pacing frames: microseconds, wrapping about every 71 minutes.
unsigned microsecondCount();
void sleep(unsigned milliseconds);
bool isDirectory(const char* path);
// A name in the folder that is no directory; the file is not opened, so a file another program holds is there too.
bool fileExists(const char* path);
bool makeDirectory(const char* path);
bool removeDirectory(const char* path);
// Appends every entry name of the directory that does not begin with a dot.
void listDirectory(const char* dir, Dar<Path*>& entries);
// The file's bytes and its name in its folder are on the disk, not only in the system's cache, when these return.
bool flushFile(const char* path);
// from takes the place of to (replacing it) in one step.
bool replaceFile(const char* from, const char* to);
bool removeFile(const char* path);
// The whole file, or false. Another program may hold it for writing meanwhile (as a scanner does not).
bool readWholeFile(const char* path, std::string& bytes);
// A new file (replacing one) with exactly these bytes, every write and the closing checked; false leaves whatever
// was written for the caller to remove.
bool writeWholeFile(const char* path, const std::string& bytes);
// Why the last failed call of these services failed.
FileFault lastFileFault();

} // namespace platform
} // namespace kw
