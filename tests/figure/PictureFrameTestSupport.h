// Fixture for the figure file tests: the shared scratch folder, here also the working directory (the loaders
// open class files relative to it), and the shared log capture.
#pragma once

#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

namespace kw {
namespace wv {
namespace testing {

class FigureFileTest : public kw::test::ScratchTest {
protected:
    FigureFileTest() : kw::test::ScratchTest("zt-figure", true) {}
};

} // namespace testing
} // namespace wv
} // namespace kw
