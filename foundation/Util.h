// Byte helpers, the process's one random generator, math wrappers, the diagnostics sink and file helpers.
#pragma once

#include "foundation/Path.h"

#include <cstdint>

namespace kw {

template <typename T>
class Dar;

class Util {
public:
    static void* memcpy(void* dest, const void* src, int n);
    static void* memset(void* s, int c, int n);
    static int strlen(const char* text);

    static void seedRandom(unsigned seed);
    static int random(int lo, int hi);
    static float random(float lo, float hi);

    static int tolower(int c);
    static double sin(double x);
    static double cos(double x);
    static double acos(double x);
    static double tan(double x);
    static double pow(double x, double y);
    static double sqrt(double x);
    // Truncation toward zero. Values no 32-bit integer can hold (a hostile or garbled file) saturate instead of
    // overflowing the conversion; not-a-number becomes 0.
    static int32_t truncateToInt32(float value);

    // Diagnostics: formatted into 4096 bytes (longer text is cut), then handed to output().
    static int printf(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    static void output(const char* text);
    // Forgets the sink's first-use state so that the next message reads the environment again (tests).
    static void resetOutput();

    static bool exists(const Path& p);
    static bool isDirectory(const Path& p);
    static bool deleteFile(const Path& p);
    // For the files the program keeps: the bytes and the name on the disk, not only in the system's cache, when
    // these return (a power cut a moment later keeps them). A replaced file is the old or the new one, never neither.
    static bool flushFile(const Path& p);
    static bool replaceFile(const Path& from, const Path& to);
    static bool removeFile(const Path& p);
    static bool removeDirectory(const Path& p);
    static bool makeDirectory(const Path& p, bool okIfExists);
    static bool makeDirectories(const Path& p, bool okIfExists);
    static bool listDirectory(const Path& dir, Dar<Path*>& entries);
};

} // namespace kw
