// Fixture for tests that work on files: a scratch folder of the test's own and the diagnostics captured in a
// log file inside it, both made fresh in SetUp and removed in TearDown.
//
//     class ArchiveTest : public kw::test::ScratchTest {
//     protected:
//         ArchiveTest() : ScratchTest("zt-archive") {}
//     };
#pragma once

#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kw {
namespace test {

class ScratchTest : public ::testing::Test {
protected:
    // prefix names the folders (see ScratchFolder); enterFolder makes the folder the working directory for
    // the test, for code that opens its files by relative name.
    explicit ScratchTest(const char* prefix, bool enterFolder = false);
    ~ScratchTest() override;

    void SetUp() override;
    void TearDown() override;

    // The full name of a file in the scratch folder, and of the folder itself (without a trailing separator).
    std::string path(const char* name) const { return _folder->path(name); }
    std::string getFolder() const { return _folder->getPath().string(); }

    // Everything logged since SetUp or the last clearLog(), with LF line ends.
    std::string log() const { return _log->text(); }
    bool logged(const std::string& piece) const { return _log->contains(piece); }
    void clearLog() { _log->clear(); }

private:
    const char* _prefix;
    bool _enterFolder;
    std::unique_ptr<ScratchFolder> _folder;
    std::unique_ptr<LogCapture> _log;
};

} // namespace test
} // namespace kw
