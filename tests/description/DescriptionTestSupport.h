// Fixture for the description tests: the shared scratch folder and log capture, named for this program.
#pragma once

#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

namespace kw {
namespace wv {
namespace testing {

class DescriptionTest : public kw::test::ScratchTest {
protected:
    DescriptionTest() : kw::test::ScratchTest("zt-description") {}
};

} // namespace testing
} // namespace wv
} // namespace kw
