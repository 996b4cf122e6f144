// Sets and removes environment variables of the test process alike on POSIX and on Windows, for tests that
// steer the code under test through its variables (the log file, the debugger output switch).
#pragma once

namespace kw {
namespace test {

class Environment {
public:
    // An empty value keeps the variable present: Windows would remove it, so there it becomes one blank.
    static void set(const char* name, const char* value);
    static void unset(const char* name);
};

} // namespace test
} // namespace kw
