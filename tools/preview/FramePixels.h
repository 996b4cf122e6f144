// The off-screen context's pixels as the preview tools write pictures: RGB bytes, top row first.
#pragma once

#include "tests/support/OffscreenGL.h"

#include <cstdint>
#include <vector>

namespace kw {
namespace wv {
namespace tools {

std::vector<uint8_t> readTopDownRgb(const kw::test::OffscreenGL& gl);

} // namespace tools
} // namespace wv
} // namespace kw
