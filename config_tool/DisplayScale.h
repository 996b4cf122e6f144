// The configuration tool on a scaled display: sizes laid out for 96 DPI in the display's pixels, and which of the
// artwork's drawn scalings (100, 125, 150, 175, 200 %) a bitmap is taken at. Portable.
#pragma once

namespace kw::wv {

constexpr int DesignDpi = 96;

// pixels at 96 DPI in pixels at dpi, rounded to the nearest.
int scaledForDpi(int pixels, int dpi);
// The drawn scaling nearest to dpi's, in percent (100 below, 200 above the range).
int artworkScaling(int dpi);
// The resource number of the bitmap numbered id at 96 DPI, as drawn for dpi: 1000 apart per scaling step.
int artworkBitmapId(int id, int dpi);

} // namespace kw::wv
