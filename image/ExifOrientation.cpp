// Only the first directory is read: it holds the orientation (and a TIFF file's size), so no chain of directories
// is followed and a damaged chain cannot loop. Every offset and count is checked against the bytes at hand.
#include "image/ExifOrientation.h"

#include <cstring>

namespace kw {
namespace wv {

namespace {

const size_t EntrySize = 12;
const uint16_t OrientationTag = 0x0112;
const uint16_t ShortType = 3;
const uint16_t LongType = 4;

uint16_t read16(const unsigned char* p, bool littleEndian) {
    return littleEndian ? static_cast<uint16_t>(p[0] | p[1] << 8) : static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t read32(const unsigned char* p, bool littleEndian) {
    uint32_t a = read16(p, littleEndian);
    uint32_t b = read16(p + 2, littleEndian);
    return littleEndian ? a | b << 16 : a << 16 | b;
}

} // namespace

bool readTiffHeader(const unsigned char* data, size_t size, TiffHeader& header) {
    if (size < 8) {
        return false;
    }
    if (std::memcmp(data, "II", 2) == 0) {
        header.littleEndian = true;
    } else if (std::memcmp(data, "MM", 2) == 0) {
        header.littleEndian = false;
    } else {
        return false;
    }
    if (read16(data + 2, header.littleEndian) != 42) {
        return false;
    }
    header.firstDirectory = read32(data + 4, header.littleEndian);
    return true;
}

bool findTiffNumber(const unsigned char* data, size_t size, bool littleEndian, uint16_t tag, uint32_t& value) {
    if (size < 2) {
        return false;
    }
    // A count larger than the bytes that follow is read only as far as they go.
    size_t count = read16(data, littleEndian);
    if (count > (size - 2) / EntrySize) {
        count = (size - 2) / EntrySize;
    }
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* entry = data + 2 + i * EntrySize;
        if (read16(entry, littleEndian) != tag || read32(entry + 4, littleEndian) != 1) {
            continue;
        }
        const uint16_t type = read16(entry + 2, littleEndian);
        if (type == ShortType) {
            value = read16(entry + 8, littleEndian);
            return true;
        }
        if (type == LongType) {
            value = read32(entry + 8, littleEndian);
            return true;
        }
    }
    return false;
}

Orientation exifOrientation(const unsigned char* data, size_t size) {
    static const unsigned char ExifName[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (data == nullptr || size < sizeof ExifName || std::memcmp(data, ExifName, sizeof ExifName) != 0) {
        return Orientation::Upright;
    }
    const unsigned char* tiff = data + sizeof ExifName;
    const size_t tiffSize = size - sizeof ExifName;
    TiffHeader header;
    if (!readTiffHeader(tiff, tiffSize, header) || header.firstDirectory >= tiffSize) {
        return Orientation::Upright;
    }
    uint32_t value = 0;
    if (!findTiffNumber(tiff + header.firstDirectory, tiffSize - header.firstDirectory, header.littleEndian,
                        OrientationTag, value) ||
        value < 1 || value > 8) {
        return Orientation::Upright;
    }
    return static_cast<Orientation>(value);
}

} // namespace wv
} // namespace kw
