/*
 * Routes the logger into a file through environment variables and searches that file on demand.
 * Both constructors end in begin(), which sets the variables before clear() makes the logger read
 * them. Nothing is cached: contains() and count() read the whole file again through text().
 */
#include "tests/support/LogCapture.h"

#include "foundation/Util.h"
#include "tests/support/Environment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace kw {
namespace test {

LogCapture::LogCapture() : _path(::testing::TempDir() + ScratchFolder::uniqueName("zt-log") + ".txt") { begin(); }

LogCapture::LogCapture(const std::string& path) : _path(path) { begin(); }

LogCapture::~LogCapture() {
    Environment::unset("KELPWIRE_LOG");
    Util::resetOutput();
    std::remove(_path.c_str());
}

void LogCapture::begin() {
    Environment::set("KELPWIRE_LOG", _path.c_str());
    Environment::set("DISABLE_PRINTF", "1");
    clear();
}

std::string LogCapture::text() const { return readTextFile(_path); }

bool LogCapture::contains(const std::string& piece) const { return text().find(piece) != std::string::npos; }

int LogCapture::count(const std::string& piece) const {
    std::string all = text();
    int n = 0;
    // The search resumes behind each match, so "aa" is found twice in "aaaa", not three times.
    for (size_t at = all.find(piece); at != std::string::npos; at = all.find(piece, at + piece.size())) {
        n++;
    }
    return n;
}

void LogCapture::clear() {
    std::ofstream(_path, std::ios::binary | std::ios::trunc).close();
    Util::resetOutput();
    // Reads the environment now, so that the next message appends to the empty file instead of recreating it.
    Util::output("");
}

} // namespace test
} // namespace kw
