// A colour as four unsigned bytes: red, green, blue, alpha. Material colours, image backgrounds, the figures'
// vertex colours and the colour buttons share it, and the configuration files write it as fractions.
#pragma once

#include <cstdint>

namespace kw {

struct Color {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    bool operator==(const Color& other) const {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    bool operator!=(const Color& other) const { return !(*this == other); }

    // Pixels and vertex colours keep the four bytes in memory in the order red, green, blue, alpha.
    static Color fromBytes(const unsigned char rgba[4]) { return Color{rgba[0], rgba[1], rgba[2], rgba[3]}; }
    void toBytes(unsigned char rgba[4]) const {
        rgba[0] = r;
        rgba[1] = g;
        rgba[2] = b;
        rgba[3] = a;
    }

    // A fraction from 0 to 1 becomes the byte truncate(v * 255.99), so that the written three-digit fractions read
    // back to (nearly) the bytes they came from. Out-of-range fractions keep the low byte of the truncated value.
    static uint8_t fractionToByte(float fraction);
    // The single-precision value nearest byte / 255.
    static float byteToFraction(uint8_t component);
};

} // namespace kw
