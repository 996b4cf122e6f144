// Fixture for the archive tests: a scratch folder of its own and the diagnostics captured through the log file.
#pragma once

#include "foundation/Util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kw {
namespace wv {
namespace testing {

inline std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes whose value follows their position, so that a byte read from the wrong place shows.
inline std::string pattern(int n, int seed = 0) {
    std::string bytes(static_cast<size_t>(n), '\0');
    for (int i = 0; i < n; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<char>((i * 7 + i / 251 + seed) & 0xff);
    }
    return bytes;
}

class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = std::string("zt-archive-") + info->test_suite_name() + "-" + info->name();
        for (char& c : leaf) {
            if (c == '/') {
                c = '_';
            }
        }
        _dir = std::filesystem::temp_directory_path() / leaf;
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        _logFile = (_dir / "log.txt").string();
        setEnvironment("KELPWIRE_LOG", _logFile.c_str());
        setEnvironment("DISABLE_PRINTF", "1");
        clearLog();
    }

    void TearDown() override {
        Util::resetOutput();
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }

    std::string path(const char* name) const { return (_dir / name).string(); }

    // Everything logged since the last clearLog().
    // Read as text: the log file is written with the platform's line ends.
    std::string log() const {
        std::ifstream in(_logFile);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void clearLog() {
        std::ofstream(_logFile, std::ios::binary | std::ios::trunc).close();
        Util::resetOutput();
        Util::output(""); // reads the environment now, so that the log is not recreated on the next message
    }

private:
    static void setEnvironment(const char* name, const char* value) {
#ifdef _WIN32
        _putenv_s(name, value);
#else
        setenv(name, value, 1);
#endif
    }

    std::filesystem::path _dir;
    std::string _logFile;
};

} // namespace testing
} // namespace wv
} // namespace kw
