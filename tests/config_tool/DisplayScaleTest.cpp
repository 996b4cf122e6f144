// Sizes laid out for 96 DPI on the scaled displays people have, and the artwork drawn for each scaling.
#include "config_tool/DisplayScale.h"

#include <gtest/gtest.h>

namespace kw::wv {
namespace {

TEST(DisplayScaleTest, SizesAndArtworkAtEveryScaling) {
    struct Case {
        int dpi;
        int cropper;  // the 256-pixel cropper
        int swatch;   // the 30 x 12 colour swatch's height
        int scaling;  // percent of the artwork drawn for it
        int handle;   // resource number of the handle bitmap 151
    } cases[] = {
        {96, 256, 12, 100, 151},   {120, 320, 15, 125, 1151}, {144, 384, 18, 150, 2151},
        {168, 448, 21, 175, 3151}, {192, 512, 24, 200, 4151}, {240, 640, 30, 200, 4151},
        {72, 192, 9, 100, 151},    {107, 285, 13, 100, 151},  {110, 293, 14, 125, 1151},
        {0, 256, 12, 100, 151},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(c.cropper, scaledForDpi(256, c.dpi));
        EXPECT_EQ(c.swatch, scaledForDpi(12, c.dpi));
        EXPECT_EQ(c.scaling, artworkScaling(c.dpi));
        EXPECT_EQ(c.handle, artworkBitmapId(151, c.dpi));
    }
}

} // namespace
} // namespace kw::wv
