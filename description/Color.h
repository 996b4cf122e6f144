// A colour as four unsigned bytes: red, green, blue, alpha. Material colours, image backgrounds and the colour
// buttons share it.
#pragma once

#include <cstdint>

namespace kw {
namespace wv {

struct Color {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    bool operator==(const Color& other) const {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    bool operator!=(const Color& other) const { return !(*this == other); }
};

} // namespace wv
} // namespace kw
