// The byte order of every binary file of the system (archives, meshes, motions): least significant byte first,
// whatever the machine's own order.
#pragma once

#include <cstdint>

namespace kw {
namespace wv {

class LittleEndian {
public:
    static uint16_t getU16(const unsigned char* bytes) {
        return static_cast<uint16_t>(static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8);
    }

    static uint32_t getU32(const unsigned char* bytes) {
        return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    }

    static void putU16(unsigned char* bytes, uint16_t value) {
        bytes[0] = static_cast<unsigned char>(value);
        bytes[1] = static_cast<unsigned char>(value >> 8);
    }

    static void putU32(unsigned char* bytes, uint32_t value) {
        bytes[0] = static_cast<unsigned char>(value);
        bytes[1] = static_cast<unsigned char>(value >> 8);
        bytes[2] = static_cast<unsigned char>(value >> 16);
        bytes[3] = static_cast<unsigned char>(value >> 24);
    }
};

} // namespace wv
} // namespace kw
