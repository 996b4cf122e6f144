/*
 * Gathers byte and math helpers, a random generator, a message sink and file calls passed on to
 * the platform layer. Random numbers come from one process-wide state, so every caller advances
 * the same sequence. Messages go from printf() through a fixed buffer to output(), which reads its
 * settings from the environment on first use and keeps them until resetOutput(). makeDirectories()
 * builds a path level by level out of makeDirectory().
 */
#include "foundation/Util.h"

#include "foundation/Check.h"
#include "foundation/Dar.h"
#include "foundation/Format.h"
#include "foundation/Platform.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kw {

void* Util::memcpy(void* dest, const void* src, int n) {
    failIf(dest == nullptr, "Util::memcpy() dest==null");
    failIf(src == nullptr, "Util::memcpy() src==null");
    failIf(n < 0, "Util::memcpy() n<0");
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    int words = n / 4;
    for (int i = 0; i < words; ++i, d += 4, s += 4) {
        std::memcpy(d, s, 4); // one 32-bit word, whatever the alignment
    }
    for (int i = words * 4; i < n; ++i) {
        *d++ = *s++;
    }
    return dest;
}

void* Util::memset(void* s, int c, int n) {
    failIf(s == nullptr, "Util::memset()  s==null");
    failIf(n < 0, "Util::memset()  n<0");
    auto* p = static_cast<unsigned char*>(s);
    for (int i = 0; i < n; ++i) {
        p[i] = static_cast<unsigned char>(c);
    }
    return s;
}

int Util::strlen(const char* text) {
    failIf(text == nullptr, "Util::strlen() text==null");
    return static_cast<int>(std::strlen(text));
}

namespace {
unsigned randomState = 0;

int nextRandom() {
    // A linear congruential step, wrapping at 32 bits by unsigned arithmetic. Bits 16 to 30 are
    // returned, so 0 to 32767: from state 0 the state becomes 2531011 and the result 38. Equal
    // seeds give equal sequences.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7fff);
}
} // namespace

void Util::seedRandom(unsigned seed) { randomState = seed; }

// Both ends are included, and hi must not be below lo. random(1, 6) with 38 drawn gives 1 + 38 % 6
// = 3.
int Util::random(int lo, int hi) { return lo + nextRandom() % (hi - lo + 1); }

float Util::random(float lo, float hi) {
    const float k = 1.0f / 32767.0f;
    // A draw of 0 maps to lo and 32767 to hi, up to rounding.
    return static_cast<float>(nextRandom()) * k * (hi - lo) + lo;
}

int Util::tolower(int c) { return std::tolower(c); }
double Util::sin(double x) { return std::sin(x); }
double Util::cos(double x) { return std::cos(x); }
double Util::acos(double x) { return std::acos(x); }
double Util::tan(double x) { return std::tan(x); }
double Util::pow(double x, double y) { return std::pow(x, y); }
double Util::sqrt(double x) { return std::sqrt(x); }

void warnBorrowedStorageKept() {
    Util::printf("Warning: Dar::~Dar() not deleting data because it doesn't own it\n");
}

int32_t Util::truncateToInt32(float value) {
    if (value != value) {
        return 0;
    }
    // INT32_MAX has no exact float, so the test uses 2^31; the next float below, 2147483520, still
    // fits.
    if (value >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

int Util::printf(const char* format, ...) {
    char buffer[FormatBufferSize];
    va_list args;
    va_start(args, format);
    int n = formatInto(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) {
        return 0; // nothing is written for a format that failed
    }
    output(buffer);
    return n;
}

namespace {
bool firstOutput = true;
bool debuggerOutputDisabled = false;
const char* logFileName = nullptr;
} // namespace

void Util::output(const char* text) {
    if (firstOutput) {
        firstOutput = false;
        // Its presence counts, whatever its value, and it silences only the debugger output; the
        // log is still written.
        debuggerOutputDisabled = std::getenv("DISABLE_PRINTF") != nullptr;
        logFileName = std::getenv("KELPWIRE_LOG");
        if (logFileName != nullptr) {
            // Opening with "w" empties the log of an earlier run, once; later writes append.
            if (FILE* f = std::fopen(logFileName, "w")) {
                std::fclose(f);
            }
        }
    }
    if (!debuggerOutputDisabled) {
        platform::debugOutput(text);
    }
    if (logFileName != nullptr) {
        // Opened and closed per message, so that earlier messages have left the program's buffers
        // if it crashes.
        if (FILE* f = std::fopen(logFileName, "a")) {
            std::fprintf(f, "%s", text);
            std::fclose(f);
        }
    }
}

void Util::resetOutput() {
    firstOutput = true;
    debuggerOutputDisabled = false;
    logFileName = nullptr;
}

// Asked of the name, not by opening the file: a file that another program holds is there all the same.
bool Util::exists(const Path& p) { return platform::fileExists(p.getText()); }

bool Util::isDirectory(const Path& p) { return platform::isDirectory(p.getText()); }

bool Util::deleteFile(const Path& p) {
    // On POSIX std::remove() can also take an empty directory; exists() is false for directories,
    // so they are refused here.
    if (!exists(p)) {
        return false;
    }
    return std::remove(p.getText()) == 0;
}

bool Util::flushFile(const Path& p) { return platform::flushFile(p.getText()); }

bool Util::replaceFile(const Path& from, const Path& to) { return platform::replaceFile(from.getText(), to.getText()); }

bool Util::removeFile(const Path& p) { return platform::removeFile(p.getText()); }

bool Util::removeDirectory(const Path& p) { return platform::removeDirectory(p.getText()); }

bool Util::makeDirectory(const Path& p, bool okIfExists) {
    // A file of that name fails the call whatever okIfExists says.
    if (exists(p)) {
        return false;
    }
    if (okIfExists && platform::isDirectory(p.getText())) {
        return true;
    }
    return platform::makeDirectory(p.getText());
}

bool Util::makeDirectories(const Path& p, bool okIfExists) {
    const char* text = p.getText();
    int length = p.getString().getLength();
    if (length == 0 || length > 4095) {
        return false; // the prefix buffer holds 4095 characters; a longer path is refused whole
    }
    char prefix[4096];
    int used = 0;
    int start = 0;
    // A drive root such as "C:/" is copied as it stands, so no attempt is made to create "C:" as a
    // directory.
    if (length >= 3 && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')) &&
        text[1] == ':' && text[2] == '/') {
        prefix[0] = text[0];
        prefix[1] = ':';
        prefix[2] = '/';
        used = 3;
        start = 3;
    }
    for (int i = start; i < length; ++i) {
        if (text[i] == '/' && text[i + 1] == '/') {
            return false;
        }
        // For "a/b/c" the slashes make "a" and "a/b", and the last character makes the whole path;
        // "a/b/" is finished by its closing slash. A leading slash makes nothing, its prefix being
        // empty. okIfExists holds for every level, so with false an existing parent ends the call.
        if (text[i] == '/' && i != 0) {
            prefix[used] = '\0';
            if (!makeDirectory(Path(prefix), okIfExists)) {
                return false;
            }
        }
        prefix[used++] = text[i];
        if (i == length - 1 && text[i] != '/') {
            if (!makeDirectory(p, okIfExists)) {
                return false;
            }
        }
    }
    return true;
}

bool Util::listDirectory(const Path& dir, Dar<Path*>& entries) {
    platform::listDirectory(dir.getText(), entries);
    // True even if the folder could not be read; entries is then unchanged.
    return true;
}

} // namespace kw
