// The configuration tool's bitmaps (arrow buttons, crop handle, their masks) and the program icon, drawn in code so
// that they stay crisp and alike in look.
#pragma once

#include "tools/artwork/Raster.h"

#include <string>
#include <vector>

namespace kw {
namespace wv {
namespace tools {

class Artwork {
public:
    enum ButtonLook { Normal, Hover, Pressed };

    static const int ButtonSize = 30;
    static const int HandleSize = 16;

    // A round arrow button; the colour outside the mask does not matter (the mask clears it).
    static Raster arrowButton(bool pointsRight, ButtonLook look);
    static std::vector<bool> buttonMask();
    // The crop handle: a grey sphere in 256 grey levels, and its disc mask.
    static std::vector<uint8_t> handleGreys();
    static std::vector<bool> handleMask();
    // The dancing picture frame of the program icon at size x size pixels.
    static Raster icon(int size);

    // Writes bitmap146.bmp ... bitmap159.bmp and Zintaro.ico into dir.
    static bool writeAll(const std::string& dir);
};

} // namespace tools
} // namespace wv
} // namespace kw
