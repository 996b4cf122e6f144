// Fixture for the figure file tests: a scratch folder that is also the working directory (the loaders open
// class files relative to it) and the diagnostics captured through the log file.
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

inline std::string readBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class FigureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = std::string("zt-figure-") + info->test_suite_name() + "-" + info->name();
        for (char& c : leaf) {
            if (c == '/') {
                c = '_';
            }
        }
        _previous = std::filesystem::current_path();
        _dir = std::filesystem::temp_directory_path() / leaf;
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        std::filesystem::current_path(_dir);
        _logFile = (_dir / "log.txt").string();
        setEnvironment("KELPWIRE_LOG", _logFile.c_str());
        setEnvironment("DISABLE_PRINTF", "1");
        clearLog();
    }

    void TearDown() override {
        Util::resetOutput();
        std::filesystem::current_path(_previous);
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }

    // Everything logged since the last clearLog(), with Windows line ends (the log is a text file) as "\n".
    std::string log() const {
        std::string text = readBytes(_logFile);
        std::string lines;
        for (char c : text) {
            if (c != '\r') {
                lines += c;
            }
        }
        return lines;
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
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

    std::filesystem::path _previous;
    std::filesystem::path _dir;
    std::string _logFile;
};

} // namespace testing
} // namespace wv
} // namespace kw
