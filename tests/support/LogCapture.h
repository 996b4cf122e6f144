// Collects what the code under test logs: points KELPWIRE_LOG at a file of the test's own (and silences the
// debugger output) for the object's lifetime, and reads the file back with LF line ends.
//
//     kw::test::LogCapture log;                    // <temp>/zt-log-<suite>-<test>.txt, empty
//     ... code that calls Util::printf ...
//     EXPECT_EQ("warning! ...\n", log.text());
#pragma once

#include <string>

namespace kw {
namespace test {

class LogCapture {
public:
    // Logs into a file named after the running test in the temporary folder.
    LogCapture();
    // Logs into path (a scratch folder's file, say).
    explicit LogCapture(const std::string& path);
    // Stops logging into the file and removes it.
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged since the capture began or clear() was called; CR LF (Windows) arrives as LF.
    std::string text() const;
    // Whether the log holds piece anywhere.
    bool contains(const std::string& piece) const;
    // How many times piece occurs in the log, occurrences not overlapping.
    int count(const std::string& piece) const;
    // Empties the log.
    void clear();

    const std::string& getPath() const { return _path; }

private:
    void begin();

    std::string _path;
};

} // namespace test
} // namespace kw
