// How a photograph asks to be turned: the orientation tag of its EXIF block, and the bounded reading of the TIFF
// directories such blocks (and TIFF files) are made of. Everything here reads outside bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kw {
namespace wv {

// The eight orientations by their tag values: where the stored picture's first row and first column are seen.
enum class Orientation {
    Upright = 1,       // as stored
    Mirrored = 2,      // left and right swapped
    Rotated180 = 3,
    Flipped = 4,       // top and bottom swapped
    Transposed = 5,    // mirrored along the main diagonal
    Rotated90 = 6,     // turned a quarter clockwise to be seen upright
    Transversed = 7,   // mirrored along the other diagonal
    Rotated270 = 8,    // turned a quarter anticlockwise to be seen upright
};

// Whether width and height trade places when the orientation is applied.
inline bool swapsSides(Orientation orientation) { return static_cast<int>(orientation) >= 5; }

// The orientation an APP1 marker's data ("Exif", two zero bytes, a TIFF block) asks for: Upright when the data is
// no EXIF block, has no orientation, or is damaged anywhere on the way to it.
Orientation exifOrientation(const unsigned char* data, size_t size);

// A TIFF block's header: the byte order and the offset of its first directory; false when there is no header.
struct TiffHeader {
    bool littleEndian = true;
    uint32_t firstDirectory = 0;
};
bool readTiffHeader(const unsigned char* data, size_t size, TiffHeader& header);

// The value of an entry (a SHORT or LONG with one value) of the directory at data, of which size bytes are at hand;
// false when the directory holds no such entry within those bytes.
bool findTiffNumber(const unsigned char* data, size_t size, bool littleEndian, uint16_t tag, uint32_t& value);

} // namespace wv
} // namespace kw
