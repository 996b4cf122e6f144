#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#define zt_processId _getpid
#else
#include <unistd.h>
#define zt_processId getpid
#endif

#include <string>

namespace kw {
namespace test {

ScratchFolder::ScratchFolder(const char* prefix)
    : _path(std::filesystem::temp_directory_path() / uniqueName(prefix)), _entered(false) {
    // A folder left behind by an aborted run must not leak its files into this one.
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
}

ScratchFolder::~ScratchFolder() {
    if (_entered) {
        std::filesystem::current_path(_previous);
    }
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

void ScratchFolder::enter() {
    if (!_entered) {
        _previous = std::filesystem::current_path();
        _entered = true;
    }
    std::filesystem::current_path(_path);
}

std::string ScratchFolder::path(const char* name) const { return (_path / name).string(); }

std::string ScratchFolder::uniqueName(const char* prefix) {
    std::string name = prefix;
    if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        name = name + "-" + info->test_suite_name() + "-" + info->name();
    }
    // Two test runs of the same tree (or of two checkouts) may share the temporary folder.
    name += "-" + std::to_string(zt_processId());
    // Parameterised tests are named "Case/0"; the name must stay one path component.
    for (char& c : name) {
        if (c == '/' || c == '\\') {
            c = '_';
        }
    }
    return name;
}

} // namespace test
} // namespace kw
