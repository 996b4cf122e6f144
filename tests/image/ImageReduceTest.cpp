// The reducing fit against the box filter written the plain way (every channel its own weighted sum over the
// covered source cells, in row order), to the bit, for factors that cut pixels in all ways.
#include "image/Image.h"

#include "tests/image/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using kw::wv::Image;

namespace {

// The length of source cell [s, s + 1) that lies within [start, end): 1 less what sticks out on
// either side. For [1.5, 3), cell 1 gives 1 - 0.5 = 0.5, cell 2 gives 1 and cell 3 gives 0.
float overlap(int s, float start, float end) {
    float before = start - float(s);
    float after = float(s + 1) - end;
    return 1.0f - (before > 0.0f ? before : 0.0f) - (after > 0.0f ? after : 0.0f);
}

std::vector<unsigned char> plainReduction(const Image& src, int w, int h, float scale, int offsetX, int offsetY) {
    // Pixels that no (tx, ty) lands on stay 0, which is the transparent band before the centred
    // picture; past its end the sums read the opaque background instead.
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * 4, 0);
    float k = 1.0f / scale;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int tx = offsetX + x, ty = offsetY + y;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h) {
                continue;
            }
            float x0 = float(x) * k, x1 = float(x + 1) * k, y0 = float(y) * k, y1 = float(y + 1) * k;
            float sum[4] = {0, 0, 0, 0};
            float weights = 0.0f;
            // The upper bounds are inclusive: when x1 or y1 is whole, the last cell weighs 0, so
            // reading it, even beyond the source, changes nothing.
            for (int sy = int(y0); sy <= int(y1); ++sy) {
                for (int sx = int(x0); sx <= int(x1); ++sx) {
                    float weight = overlap(sx, x0, x1) * overlap(sy, y0, y1);
                    kw::Color c;
                    src.getPixel(sx, sy, c);
                    unsigned char p[4];
                    c.toBytes(p);
                    for (int i = 0; i < 4; ++i) {
                        sum[i] += weight * p[i];
                    }
                    weights += weight;
                }
            }
            for (int i = 0; i < 4; ++i) {
                out[(static_cast<size_t>(ty) * w + tx) * 4 + i] = static_cast<unsigned char>(sum[i] / weights);
            }
        }
    }
    return out;
}

} // namespace

TEST(ImageReduce, EqualsThePlainBoxFilterToTheBit) {
    struct Case {
        int srcW, srcH, w, h;
    };
    // 512 into 256 is a whole factor of 2; 300 into 128 covers 2.34375 cells per pixel; 1000x3
    // into 64x64 covers 15.625 rows per pixel, so its first row mixes the 3 source rows with
    // background.
    const Case cases[] = {{300, 200, 128, 128}, {97, 61, 50, 50}, {61, 97, 50, 50}, {512, 512, 256, 256},
                          {1000, 3, 64, 64}};
    for (const Case& c : cases) {
        Image src(c.srcW, c.srcH);
        imagetest::fillPattern(src);
        float scale;
        int offsetX;
        int offsetY;
        Image fitted(src, c.w, c.h, scale, offsetX, offsetY);
        // The box filter is the reference for reductions alone; an enlargement is bilinear and
        // would not match it.
        ASSERT_LT(scale, 1.0f);
        std::vector<unsigned char> expected = plainReduction(src, c.w, c.h, scale, offsetX, offsetY);
        EXPECT_EQ(0, std::memcmp(expected.data(), fitted.getPixels(), expected.size()))
            << c.srcW << "x" << c.srcH << " into " << c.w << "x" << c.h;
    }
}
