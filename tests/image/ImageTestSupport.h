// Helpers of the image tests: a diagnostics capture through the log file and synthetic pictures.
#pragma once

#include "foundation/Util.h"
#include "image/Image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace imagetest {

inline void setEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

inline void clearEnvironment(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

// A file name of the running test's own, so that tests may run in parallel processes.
inline std::string tempPath(const char* name) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix = test != nullptr ? std::string(test->test_suite_name()) + "_" + test->name() + "_" : "";
    return ::testing::TempDir() + prefix + name;
}

inline std::string readFile(const std::string& path, const char* mode = "rb") {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), mode)) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(f);
    }
    return text;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Routes Util::printf into a file for the object's lifetime; text() is everything logged so far.
class LogCapture {
public:
    LogCapture() : _path(tempPath("zt_image_log.txt")) {
        setEnvironment("KELPWIRE_LOG", _path.c_str());
        setEnvironment("DISABLE_PRINTF", "1");
        Util::resetOutput();
        Util::output(""); // recreates the file now
    }
    ~LogCapture() {
        clearEnvironment("KELPWIRE_LOG");
        Util::resetOutput();
        std::remove(_path.c_str());
    }
    // The log is a text file: read it as one, so that Windows line ends arrive as \n.
    std::string text() const { return readFile(_path, "r"); }

private:
    std::string _path;
};

// A picture whose every pixel differs from its neighbours in some channel.
inline void fillPattern(kw::wv::Image& image) {
    unsigned char* p = image.getPixels();
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x, p += 4) {
            p[0] = static_cast<unsigned char>(x * 5 + y);
            p[1] = static_cast<unsigned char>(y * 3);
            p[2] = static_cast<unsigned char>((x * 7 + y * 11) % 256);
            p[3] = static_cast<unsigned char>(100 + (x + y) % 151);
        }
    }
}

inline const unsigned char* pixelAt(const kw::wv::Image& image, int x, int y) {
    return image.getPixels() + (y * image.getWidth() + x) * 4;
}

} // namespace imagetest
