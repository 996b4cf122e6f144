// The few operating-system services the portable core needs, one implementation per platform
// (PlatformWin32.cpp, PlatformPosix.cpp).
#pragma once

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
bool makeDirectory(const char* path);
bool removeDirectory(const char* path);
// Appends every entry name of the directory that does not begin with a dot.
void listDirectory(const char* dir, Dar<Path*>& entries);
// The file's bytes and its name in its folder are on the disk, not only in the system's cache, when these return.
bool flushFile(const char* path);
// from takes the place of to (replacing it) in one step.
bool replaceFile(const char* from, const char* to);
bool removeFile(const char* path);

} // namespace platform
} // namespace kw
