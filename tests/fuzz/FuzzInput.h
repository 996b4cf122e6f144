// Cutting one fuzz input into the several files a reader takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kw::wv {

// Two little-endian bytes of length, then that many bytes (fewer when the input ends first).
inline std::string takePart(const uint8_t*& data, size_t& size) {
    if (size < 2) {
        data += size;
        size = 0;
        return std::string();
    }
    size_t length = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
    data += 2;
    size -= 2;
    length = length < size ? length : size;
    std::string part(reinterpret_cast<const char*>(data), length);
    data += length;
    size -= length;
    return part;
}

} // namespace kw::wv
