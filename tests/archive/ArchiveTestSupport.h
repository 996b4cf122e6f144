// Fixture for the archive tests: the shared scratch folder and log capture, and a byte pattern that shows a
// byte read from the wrong place.
#pragma once

#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

#include <string>

namespace kw {
namespace wv {
namespace testing {

// Bytes whose value follows their position, so that a byte read from the wrong place shows.
inline std::string pattern(int n, int seed = 0) {
    std::string bytes(static_cast<size_t>(n), '\0');
    for (int i = 0; i < n; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<char>((i * 7 + i / 251 + seed) & 0xff);
    }
    return bytes;
}

class ScratchTest : public kw::test::ScratchTest {
protected:
    ScratchTest() : kw::test::ScratchTest("zt-archive") {}
};

} // namespace testing
} // namespace wv
} // namespace kw
