#include "tests/support/ScratchTest.h"

namespace kw {
namespace test {

ScratchTest::ScratchTest(const char* prefix, bool enterFolder) : _prefix(prefix), _enterFolder(enterFolder) {}

ScratchTest::~ScratchTest() = default;

void ScratchTest::SetUp() {
    _folder.reset(new ScratchFolder(_prefix));
    if (_enterFolder) {
        _folder->enter();
    }
    _log.reset(new LogCapture(_folder->path("log.txt")));
}

void ScratchTest::TearDown() {
    // The log file lives in the folder: stop writing to it before the folder goes.
    _log.reset();
    _folder.reset();
}

} // namespace test
} // namespace kw
