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

    // The sizes at 96 DPI; each bitmap is also drawn at the display scalings the configuration tool meets
    // (scale 1.25 … 2), from its shapes rather than stretched from the 96-DPI pixels.
    static const int ButtonSize = 30;
    static const int HandleSize = 16;
    static int buttonSize(float scale) { return static_cast<int>(ButtonSize * scale + 0.5f); }
    static int handleSize(float scale) { return static_cast<int>(HandleSize * scale + 0.5f); }

    // A round arrow button; the colour outside the mask does not matter (the mask clears it).
    static Raster arrowButton(bool pointsRight, ButtonLook look, float scale = 1.0f);
    static std::vector<bool> buttonMask(float scale = 1.0f);
    // The crop handle: a grey sphere in 256 grey levels, and its disc mask.
    static std::vector<uint8_t> handleGreys(float scale = 1.0f);
    static std::vector<bool> handleMask(float scale = 1.0f);
    // The dancing picture frame of the program icon at size x size pixels.
    static Raster icon(int size);

    // Writes bitmap146.bmp ... bitmap159.bmp at 96 DPI, the same at each further scaling k (1 … 4 for 125 … 200 %)
    // as bitmap<k * 1000 + id>.bmp, and Zintaro.ico into dir.
    static bool writeAll(const std::string& dir);
};

} // namespace tools
} // namespace wv
} // namespace kw
