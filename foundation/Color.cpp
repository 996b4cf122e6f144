/*
 * Converts colour components between bytes and fractions so that bytes survive the round trip.
 */
#include "foundation/Color.h"

#include "foundation/Util.h"

namespace kw {

namespace {
// Keeps 1.0 at 255; a factor of 256 would give low byte 0.
const float FractionToByte = 255.99f;
const float ByteToFraction = 0.003921568859368563f;
} // namespace

uint8_t Color::fractionToByte(float fraction) {
    return static_cast<uint8_t>(static_cast<uint32_t>(Util::truncateToInt32(fraction * FractionToByte)) & 0xffu);
}

float Color::byteToFraction(uint8_t component) {
    return static_cast<float>(component) * ByteToFraction;
}

} // namespace kw
