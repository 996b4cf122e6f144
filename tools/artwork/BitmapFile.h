// Windows bitmap (.bmp) and icon (.ico) files for the program's resources: true-colour and 256-colour images,
// monochrome masks, and icons holding several sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kw {
namespace wv {
namespace tools {

struct IconImage {
    int size = 0;               // width = height
    std::vector<uint8_t> rgba;  // size * size * 4, top row first
};

class BitmapFile {
public:
    // rgb: width * height * 3 bytes, top row first.
    static bool writeTrueColour(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
    // indices: one byte per pixel into palette (up to 256 RGB triples).
    static bool writePaletted(const std::string& path, int width, int height, const std::vector<uint8_t>& indices,
                              const std::vector<uint8_t>& paletteRgb);
    // white: one flag per pixel; true is white (inside the shape), false black.
    static bool writeMonochrome(const std::string& path, int width, int height, const std::vector<bool>& white);
    // Each size is stored twice: 32 bits with alpha for current systems, 256 colours for old ones.
    static bool writeIcon(const std::string& path, const std::vector<IconImage>& images);

    // The fixed 256-colour palette (6x6x6 cube and a grey ramp) and the nearest entry in it.
    static std::vector<uint8_t> standardPalette();
    static uint8_t nearestIndex(const std::vector<uint8_t>& paletteRgb, int r, int g, int b);
};

} // namespace tools
} // namespace wv
} // namespace kw
