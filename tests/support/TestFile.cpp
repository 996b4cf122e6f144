/*
 * Moves whole files between disk and strings through C stdio in binary mode, so the bytes pass
 * untranslated on every platform; the text reader filters what the byte reader returns.
 */
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace kw {
namespace test {

std::string readFile(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            bytes.append(buffer, n);
        }
        std::fclose(f);
    }
    return bytes;
}

std::string readTextFile(const std::string& path) {
    std::string bytes = readFile(path);
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); i++) {
        // Only a CR directly before an LF is dropped: "a\r\r\nb" becomes "a\r\nb", and a CR ending
        // the file stays.
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            text += bytes[i];
        }
    }
    return text;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

} // namespace test
} // namespace kw
