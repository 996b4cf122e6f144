/*
 * Checks Image byte by byte: construction, the chain of levels, cropping, flipping, and the
 * constructor that fits a source into a given size and reports its scale and offsets. The pixel
 * tests fill a source with known values, run an operation and compare the result's raw bytes. Two
 * kinds of empty recur in the expected values: outside a grid lies opaque black (alpha 255), while
 * target pixels before a centred picture are transparent black (alpha 0). The fit averages the
 * covered cells when it reduces and blends four neighbours when it enlarges, and it truncates in
 * both cases.
 */
#include "image/Image.h"

#include "tests/image/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using kw::Color;
using kw::wv::Image;
using imagetest::fillPattern;
using imagetest::pixelAt;

namespace {

// Compares the stored bytes in the order red, green, blue, alpha. EXPECT rather than ASSERT lets a
// loop of calls go on and report further wrong pixels with their coordinates.
void expectPixel(const Image& image, int x, int y, int r, int g, int b, int a) {
    const unsigned char* p = pixelAt(image, x, y);
    EXPECT_EQ(p[0], r) << x << "," << y;
    EXPECT_EQ(p[1], g) << x << "," << y;
    EXPECT_EQ(p[2], b) << x << "," << y;
    EXPECT_EQ(p[3], a) << x << "," << y;
}

} // namespace

TEST(Image, NewGridIsMarkerColouredAndReadsTheBackgroundOutside) {
    Image empty;
    EXPECT_EQ(empty.getWidth(), 0);
    EXPECT_EQ(empty.getPixels(), nullptr);
    // An image counts itself as a level, so even an empty one without a chain has 1.
    EXPECT_EQ(empty.getLevelCount(), 1);

    Image image(3, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            expectPixel(image, x, y, 255, 127, 0, 255);
        }
    }
    Color c;
    // One step beyond the left, right, top and bottom edge of the 3x2 grid: getPixel must answer
    // with the background there instead of touching memory.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
        image.getPixel(x, y, c);
        EXPECT_EQ(c.r + c.g + c.b, 0);
        EXPECT_EQ(c.a, 255);
    }
    // Pixel index 4 is y * width + x = 1 * 3 + 1; a pixel takes 4 bytes, and + 1 picks green.
    image.getPixels()[4 * 4 + 1] = 9; // (1, 1)
    image.getPixel(1, 1, c);
    EXPECT_EQ(c.g, 9);
}

TEST(Image, UnusableSizesGiveAnEmptyImage) {
    // A zero or negative side is unusable, and so is a size whose product overflows: 65536 * 65536
    // and 2^30 * 4 are both 2^32 pixels, which wraps to 0 in 32 bits.
    for (auto [w, h] : {std::pair{0, 5}, {5, -1}, {65536, 65536}, {1 << 30, 4}}) {
        Image image(w, h);
        EXPECT_EQ(image.getWidth(), 0) << w << "x" << h;
        EXPECT_EQ(image.getHeight(), 0);
        EXPECT_EQ(image.getPixels(), nullptr);
    }
}

TEST(Image, ChainCountsLevelsAndOwnsThem) {
    Image image(4, 4);
    // setNext takes ownership of the raw pointer, so nothing here deletes the levels. A level
    // handed over must be on the heap and must not be freed by the caller.
    image.setNext(new Image(2, 2));
    image.getNext()->setNext(new Image(1, 1));
    EXPECT_EQ(image.getLevelCount(), 3);
    EXPECT_EQ(image.getNext()->getNext()->getWidth(), 1);
    image.setNext(new Image(2, 2)); // the old chain goes (ASan checks the leak)
    EXPECT_EQ(image.getLevelCount(), 2);
}

TEST(Image, CropTakesTheInclusiveRectangleAndBackgroundOutside) {
    Image src(4, 3);
    fillPattern(src);
    Image crop;
    // The arguments are left, top, right and bottom with both ends included: columns 1 to 2 and
    // rows 1 to 2 make 2x2, and crop pixel (x, y) is source pixel (x + 1, y + 1).
    crop.crop(src, 1, 1, 2, 2);
    ASSERT_EQ(crop.getWidth(), 2);
    ASSERT_EQ(crop.getHeight(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const unsigned char* s = pixelAt(src, x + 1, y + 1);
            expectPixel(crop, x, y, s[0], s[1], s[2], s[3]);
        }
    }

    // Columns -1 to 4 make 6 and rows 2 to 3 make 2. Source column 0 lands in crop column 1, crop
    // columns 0 and 5 are background, and crop row 1 is source row 3, just below the grid.
    crop.crop(src, -1, 2, 4, 3); // a row and columns beyond every edge
    ASSERT_EQ(crop.getWidth(), 6);
    ASSERT_EQ(crop.getHeight(), 2);
    expectPixel(crop, 0, 0, 0, 0, 0, 255);
    expectPixel(crop, 5, 0, 0, 0, 0, 255);
    const unsigned char* s = pixelAt(src, 0, 2);
    expectPixel(crop, 1, 0, s[0], s[1], s[2], s[3]);
    for (int x = 0; x < 6; ++x) {
        expectPixel(crop, x, 1, 0, 0, 0, 255);
    }

    // Left 3 lies right of right 1, so the rectangle holds nothing; the crop must also drop the
    // 6x2 grid it held before.
    crop.crop(src, 3, 0, 1, 2);
    EXPECT_EQ(crop.getWidth(), 0);
    EXPECT_EQ(crop.getPixels(), nullptr);
}

TEST(Image, CropAndFlipMayReadTheirOwnGrid) {
    Image image(4, 3);
    fillPattern(image);
    Image reference(4, 3);
    fillPattern(reference);
    // Source and target are the same object, so the old grid has to outlive the reading; replacing
    // it first would lose the pixels. Hence the untouched reference: its (3, 2) becomes (1, 1) in
    // the 2x2 crop, and the flip in place then moves it to (1, 0).
    image.crop(image, 2, 1, 3, 2);
    const unsigned char* s = pixelAt(reference, 3, 2);
    expectPixel(image, 1, 1, s[0], s[1], s[2], s[3]);
    image.copyFlipped(image);
    expectPixel(image, 1, 0, s[0], s[1], s[2], s[3]);
}

TEST(Image, CopyFlippedReversesTheRows) {
    Image src(3, 4);
    fillPattern(src);
    Image flipped;
    flipped.copyFlipped(src);
    ASSERT_EQ(flipped.getWidth(), 3);
    ASSERT_EQ(flipped.getHeight(), 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Rows swap top for bottom while columns keep their place: y = 0 shows source row 3.
            const unsigned char* s = pixelAt(src, x, 3 - y);
            expectPixel(flipped, x, y, s[0], s[1], s[2], s[3]);
        }
    }
}

TEST(ImageFit, ChoosesScaleAndCentringOffsets) {
    // The scale is the smaller of w / srcW and h / srcH, and each offset is half the space left
    // over, truncated. For 256x256 into 128x64 that is min(0.5, 0.25) = 0.25, a picture 64 wide
    // and an offset of (128 - 64) / 2 = 32. For 300x100 the height is 85.33, which leaves an
    // offset of 85.
    struct Case {
        int srcW, srcH, w, h;
        float scale;
        int offsetX, offsetY;
    } cases[] = {
        {512, 256, 256, 256, 0.5f, 0, 64},         {100, 100, 256, 256, 2.56f, 0, 0},
        {256, 512, 256, 256, 0.5f, 64, 0},         {300, 100, 256, 256, 256.0f / 300.0f, 0, 85},
        {100, 300, 256, 256, 256.0f / 300.0f, 85, 0}, {257, 256, 256, 256, 256.0f / 257.0f, 0, 0},
        {640, 480, 256, 256, 0.4f, 0, 32},         {1, 1, 256, 256, 256.0f, 0, 0},
        {100, 50, 256, 256, 2.56f, 0, 64},         {256, 256, 128, 64, 0.25f, 32, 0},
    };
    for (const Case& c : cases) {
        Image src(c.srcW, c.srcH);
        // Values the fit cannot produce, so an output it forgot to write shows up.
        float scale = -1.0f;
        int offsetX = -1;
        int offsetY = -1;
        Image fitted(src, c.w, c.h, scale, offsetX, offsetY);
        EXPECT_FLOAT_EQ(scale, c.scale) << c.srcW << "x" << c.srcH;
        EXPECT_EQ(offsetX, c.offsetX) << c.srcW << "x" << c.srcH;
        EXPECT_EQ(offsetY, c.offsetY) << c.srcW << "x" << c.srcH;
        EXPECT_EQ(fitted.getWidth(), c.w);
        EXPECT_EQ(fitted.getHeight(), c.h);
    }
}

TEST(ImageFit, HalvingAveragesBlocksBetweenATransparentAndAnOpaqueBand) {
    // A wide source is centred vertically, a tall one horizontally; `along` is the coordinate across the bands.
    for (bool wide : {true, false}) {
        Image src(wide ? 512 : 256, wide ? 256 : 512);
        fillPattern(src);
        float scale;
        int offsetX;
        int offsetY;
        Image fitted(src, 256, 256, scale, offsetX, offsetY);
        // At scale 0.5 the picture is 128 pixels across the bands, which centres it on 64 to 191
        // of 256.
        ASSERT_EQ(wide ? offsetY : offsetX, 64);
        ASSERT_EQ(wide ? offsetX : offsetY, 0);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const unsigned char* p = pixelAt(fitted, x, y);
                int along = wide ? y : x;
                if (along < 64) {
                    ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << "," << y << " wide " << wide;
                } else if (along >= 192) {
                    // The trailing band is sampled from beyond the source and so is opaque black,
                    // unlike the leading one, which stays transparent.
                    ASSERT_EQ(p[0] | p[1] | p[2], 0) << x << "," << y << " wide " << wide;
                    ASSERT_EQ(p[3], 255) << x << "," << y << " wide " << wide;
                } else {
                    // The offset comes off before doubling: along = 64 is source 0, along = 65 is
                    // source 2.
                    int sx = wide ? 2 * x : (x - 64) * 2;
                    int sy = wide ? (y - 64) * 2 : 2 * y;
                    for (int c = 0; c < 4; ++c) {
                        int sum = pixelAt(src, sx, sy)[c] + pixelAt(src, sx + 1, sy)[c] + pixelAt(src, sx, sy + 1)[c] +
                                  pixelAt(src, sx + 1, sy + 1)[c];
                        ASSERT_EQ(p[c], sum / 4) << x << "," << y << " channel " << c << " wide " << wide;
                    }
                }
            }
        }
    }
}

TEST(ImageFit, ReductionByANonIntegerFactorWeighsPartialPixels) {
    // 3 columns into 2: the middle source column is shared half and half.
    Image src(3, 3);
    // The rows are all alike, so the vertical weights cancel out and the results depend on the
    // horizontal ones alone.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            unsigned char* p = src.getPixels() + (y * 3 + x) * 4;
            p[0] = static_cast<unsigned char>(x * 100); // 0, 100, 200
            p[1] = p[2] = 0;
            p[3] = 255;
        }
    }
    float scale;
    int offsetX;
    int offsetY;
    Image fitted(src, 2, 2, scale, offsetX, offsetY);
    EXPECT_FLOAT_EQ(scale, 2.0f / 3.0f);
    // Column 0 covers [0, 1.5): 0 × 1 + 100 × 0.5 over 1.5 = 33; column 1 covers [1.5, 3): 166.
    EXPECT_EQ(pixelAt(fitted, 0, 0)[0], 33);
    // (100 × 0.5 + 200 × 1) / 1.5 = 166.67.
    EXPECT_EQ(pixelAt(fitted, 1, 1)[0], 166); // truncated, not rounded
    EXPECT_EQ(pixelAt(fitted, 1, 1)[3], 255);
}

TEST(ImageFit, EnlargementIsBilinearAndBlendsIntoTheBackgroundAtTheEnd) {
    Image src(100, 100);
    fillPattern(src);
    float scale;
    int offsetX;
    int offsetY;
    Image fitted(src, 256, 256, scale, offsetX, offsetY);
    ASSERT_EQ(offsetX, 0);
    ASSERT_EQ(offsetY, 0);
    // Independent reference in double precision; sums of float steps differ by at most a level.
    double k = 100.0 / 256.0;
    // Mirrors what the fit reads past the right and bottom edges: black with alpha 255. The
    // sampled coordinates are never negative, so the other two edges need no test.
    auto source = [&](int x, int y, int c) -> double {
        if (x >= 100 || y >= 100) {
            return c == 3 ? 255.0 : 0.0;
        }
        return pixelAt(src, x, y)[c];
    };
    // Position 128 falls exactly on source 50, while 254 and 255 fall on 99.2 and 99.6, where the
    // right or lower neighbour is already background.
    for (int y : {0, 1, 77, 128, 254, 255}) {
        for (int x : {0, 3, 100, 200, 254, 255}) {
            double u = x * k;
            double v = y * k;
            int ix = int(u);
            int iy = int(v);
            double fx = u - ix;
            double fy = v - iy;
            for (int c = 0; c < 4; ++c) {
                double expected = (1 - fx) * (1 - fy) * source(ix, iy, c) + fx * (1 - fy) * source(ix + 1, iy, c) +
                                  (1 - fx) * fy * source(ix, iy + 1, c) + fx * fy * source(ix + 1, iy + 1, c);
                // Truncation turns a tiny float error into a whole level, as when 49.9999 becomes
                // 49 instead of 50; hence the tolerance of 1.
                EXPECT_NEAR(pixelAt(fitted, x, y)[c], std::floor(expected), 1.0) << x << "," << y << " " << c;
            }
        }
    }
    expectPixel(fitted, 0, 0, pixelAt(src, 0, 0)[0], pixelAt(src, 0, 0)[1], pixelAt(src, 0, 0)[2],
                pixelAt(src, 0, 0)[3]);
}

TEST(ImageFit, DoublingBlendsNeighboursAndTheBackgroundAndTruncates) {
    // A factor of 2 keeps every weight a half or a quarter, so the expected values are exact on any FPU.
    Image src(2, 2);
    const unsigned char reds[4] = {0, 255, 100, 51}; // (0, 0), (1, 0), (0, 1), (1, 1)
    for (int i = 0; i < 4; ++i) {
        unsigned char* p = src.getPixels() + i * 4;
        p[0] = reds[i];
        p[1] = p[2] = 0;
        p[3] = 255;
    }
    float scale;
    int offsetX;
    int offsetY;
    Image fitted(src, 4, 4, scale, offsetX, offsetY);
    ASSERT_EQ(scale, 2.0f);
    // The last row and column lie half beyond the source and blend with its opaque black background.
    const int expected[4][4] = {{0, 127, 255, 127}, {50, 101, 153, 76}, {100, 75, 51, 25}, {50, 37, 25, 12}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            expectPixel(fitted, x, y, expected[y][x], 0, 0, 255);
        }
    }
}

TEST(ImageFit, EnlargementWithOffsetKeepsTheLeadingBandTransparent) {
    for (bool wide : {true, false}) {
        Image src(wide ? 100 : 50, wide ? 50 : 100);
        fillPattern(src);
        float scale;
        int offsetX;
        int offsetY;
        Image fitted(src, 256, 256, scale, offsetX, offsetY);
        ASSERT_EQ(wide ? offsetY : offsetX, 64);
        for (int i = 0; i < 256; i += 17) {
            const unsigned char* before = wide ? pixelAt(fitted, i, 63) : pixelAt(fitted, 63, i);
            const unsigned char* after = wide ? pixelAt(fitted, i, 255) : pixelAt(fitted, 255, i);
            EXPECT_EQ(before[3], 0) << i << " wide " << wide;
            EXPECT_EQ(after[3], 255) << i << " wide " << wide; // sampled beyond the source: opaque black
            EXPECT_EQ(after[0], 0) << i << " wide " << wide;
        }
        // The first picture pixel samples source (0, 0) exactly, with no half-pixel shift, so it
        // must come through unblended.
        const unsigned char* s = pixelAt(src, 0, 0);
        if (wide) {
            expectPixel(fitted, 0, 64, s[0], s[1], s[2], s[3]);
        } else {
            expectPixel(fitted, 64, 0, s[0], s[1], s[2], s[3]);
        }
    }
}

TEST(ImageFit, AnEmptySourceLeavesTransparentBlack) {
    Image src;
    float scale = -1.0f;
    int offsetX = -1;
    int offsetY = -1;
    Image fitted(src, 8, 8, scale, offsetX, offsetY);
    // With no source size to divide by, the scale is defined as 0 and the outputs are still
    // written. The target keeps its 8x8 size and is cleared, not left in the orange of a new grid.
    EXPECT_EQ(scale, 0.0f);
    EXPECT_EQ(offsetX, 0);
    EXPECT_EQ(offsetY, 0);
    expectPixel(fitted, 7, 7, 0, 0, 0, 0);
}
