// Fixture for the description tests: a scratch folder of its own and the diagnostics captured through the log file.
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

class DescriptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = std::string("zt-description-") + info->test_suite_name() + "-" + info->name();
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

    // Everything logged since the last clearLog(). The log is a text file, so Windows ends its lines with CR LF.
    std::string log() const {
        std::string text = readFile(_logFile);
        std::string lines;
        for (size_t i = 0; i < text.size(); ++i) {
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
                lines += text[i];
            }
        }
        return lines;
    }
    void clearLog() {
        std::ofstream(_logFile, std::ios::binary | std::ios::trunc).close();
        Util::resetOutput();
        Util::output(""); // reads the environment now, so that the log is not recreated on the next message
    }

    static std::string readFile(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
