// Fixture for the figure file tests: the shared scratch folder, where a figure's files are, and the shared log
// capture.
#pragma once

#include "foundation/String.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

namespace kw {
namespace wv {
namespace testing {

class FigureFileTest : public kw::test::ScratchTest {
protected:
    FigureFileTest() : kw::test::ScratchTest("zt-figure") {}
    // The folder the figures' files are read in, as the library's.
    String folder() const { return String(getFolder().c_str()); }
};

} // namespace testing
} // namespace wv
} // namespace kw
