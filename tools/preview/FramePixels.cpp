/*
 * Turns the off-screen canvas's RGBA pixels into tightly packed RGB, dropping alpha and reversing
 * the row order for picture files.
 */
#include "tools/preview/FramePixels.h"

#include <cstddef>

namespace kw {
namespace wv {
namespace tools {

std::vector<uint8_t> readTopDownRgb(const kw::test::OffscreenGL& gl) {
    int width = gl.getWidth();
    int height = gl.getHeight();
    std::vector<unsigned char> rgba = gl.readPixels();
    std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // The source rows start at the bottom: with a height of 3, output row 0 comes from source
        // row 2.
        const unsigned char* from = &rgba[static_cast<std::size_t>(height - 1 - y) * width * 4];
        uint8_t* to = &rgb[static_cast<std::size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            to[3 * x] = from[4 * x];
            to[3 * x + 1] = from[4 * x + 1];
            to[3 * x + 2] = from[4 * x + 2];
        }
    }
    return rgb;
}

} // namespace tools
} // namespace wv
} // namespace kw
