// Collects what the code under test logs: routes the diagnostics sink into a scratch log file for the
// lifetime of the object and reads it back on demand.
#pragma once

#include "foundation/Util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kw {
namespace test {

class LogCapture {
public:
    LogCapture() : _path(makePath()) {
        setVariable("KELPWIRE_LOG", _path.c_str());
        setVariable("DISABLE_PRINTF", "1");
        Util::resetOutput();
        Util::output("");  // recreates the file now, so that text() is empty until something is logged
    }

    ~LogCapture() {
        unsetVariable("KELPWIRE_LOG");
        Util::resetOutput();
        std::remove(_path.c_str());
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const {
        std::string result;
        if (FILE* f = std::fopen(_path.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
                result.append(buffer, n);
            }
            std::fclose(f);
        }
        // The log is a text file: on Windows its lines end in CR LF.
        std::string lines;
        for (size_t i = 0; i < result.size(); i++) {
            if (!(result[i] == '\r' && i + 1 < result.size() && result[i + 1] == '\n')) {
                lines += result[i];
            }
        }
        return lines;
    }

    // Number of times line occurs in the log.
    int count(const std::string& line) const {
        std::string all = text();
        int n = 0;
        for (size_t at = all.find(line); at != std::string::npos; at = all.find(line, at + line.size())) {
            n++;
        }
        return n;
    }

private:
    // One file per test, so that tests run side by side as separate processes do not share it.
    static std::string makePath() {
        std::string name = "zt_animation_log";
        if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
            name = name + "_" + info->test_suite_name() + "_" + info->name();
        }
        return ::testing::TempDir() + name + ".txt";
    }

    static void setVariable(const char* name, const char* value) {
#ifdef _WIN32
        _putenv_s(name, value);
#else
        setenv(name, value, 1);
#endif
    }

    static void unsetVariable(const char* name) {
#ifdef _WIN32
        _putenv_s(name, "");
#else
        unsetenv(name);
#endif
    }

    std::string _path;
};

} // namespace test
} // namespace kw
