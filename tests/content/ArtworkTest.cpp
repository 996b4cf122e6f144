// The generated bitmaps and icon as the resource compiler and the masked-bitmap drawing read them: sizes and
// colour depths of every resource, masks white inside the shape and black outside, the icon's three sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> readFile(const std::string& name) {
    std::ifstream in(std::string(ZT_CONTENT_ARTWORK) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

struct Bitmap {
    std::vector<uint8_t> bytes;
    int width() const { return static_cast<int>(u32(bytes, 18)); }
    int height() const { return static_cast<int>(u32(bytes, 22)); }
    int bits() const { return u16(bytes, 28); }
    // A pixel of a monochrome bitmap: true for white (palette entry 1 is white).
    bool white(int x, int y) const {
        int stride = ((width() + 31) / 32) * 4;
        size_t row = u32(bytes, 10) + static_cast<size_t>(height() - 1 - y) * stride;
        return (bytes[row + x / 8] >> (7 - x % 8)) & 1;
    }
    // The colour of a 24-bit pixel as 0xRRGGBB.
    uint32_t rgb(int x, int y) const {
        int stride = ((width() * 3 + 3) / 4) * 4;
        size_t p = u32(bytes, 10) + static_cast<size_t>(height() - 1 - y) * stride + x * 3;
        return (bytes[p + 2] << 16) | (bytes[p + 1] << 8) | bytes[p];
    }
};

Bitmap load(int id) { return Bitmap{readFile("bitmap" + std::to_string(id) + ".bmp")}; }

} // namespace

TEST(ArtworkTest, EveryBitmapHasItsSizeAndDepth) {
    struct Case { int id, size, bits; };
    const Case cases[] = {{146, 30, 1},  {147, 30, 24}, {148, 30, 24}, {149, 30, 24}, {150, 16, 1},
                          {151, 16, 8},  {156, 30, 1},  {157, 30, 24}, {158, 30, 24}, {159, 30, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Bitmap b = load(c.id);
        ASSERT_GE(b.bytes.size(), 54u);
        EXPECT_EQ('B', b.bytes[0]);
        EXPECT_EQ('M', b.bytes[1]);
        EXPECT_EQ(b.bytes.size(), u32(b.bytes, 2));
        EXPECT_EQ(c.size, b.width());
        EXPECT_EQ(c.size, b.height());
        EXPECT_EQ(c.bits, b.bits());
        EXPECT_EQ(0u, u32(b.bytes, 30));  // uncompressed
        if (c.bits == 8) {
            EXPECT_EQ(256u, u32(b.bytes, 46));
        }
    }
}

// The shape is the mask's white area: the buttons and the handle are round, their corners show the background.
TEST(ArtworkTest, MasksAreDiscsAndTheArrowsPointTheirWay) {
    for (int id : {146, 156, 150}) {
        SCOPED_TRACE(id);
        Bitmap mask = load(id);
        int n = mask.width();
        EXPECT_TRUE(mask.white(n / 2, n / 2));
        EXPECT_TRUE(mask.white(n / 2, 1));
        for (int corner : {0, n - 1}) {
            EXPECT_FALSE(mask.white(corner, 0));
            EXPECT_FALSE(mask.white(corner, n - 1));
        }
    }
    // The arrow's tip is white: on the left half of the left buttons, on the right half of the right ones.
    auto whiteOnRow = [](const Bitmap& b, int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x) count += (b.rgb(x, 15) & 0xf0f0f0) == 0xf0f0f0;
        return count;
    };
    Bitmap left = load(147), right = load(157);
    EXPECT_GT(whiteOnRow(left, 4, 10), 2);
    EXPECT_EQ(0, whiteOnRow(left, 24, 30));
    EXPECT_GT(whiteOnRow(right, 20, 26), 2);
    EXPECT_EQ(0, whiteOnRow(right, 0, 6));
}

TEST(ArtworkTest, IconHoldsThreeSizesInTwoDepths) {
    std::vector<uint8_t> ico = readFile("Zintaro.ico");
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(0, u16(ico, 0));
    EXPECT_EQ(1, u16(ico, 2));
    int count = u16(ico, 4);
    ASSERT_EQ(6, count);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) {
        size_t entry = 6 + 16 * i;
        sizes.push_back(ico[entry]);
        uint32_t bytes = u32(ico, entry + 8), offset = u32(ico, entry + 12);
        ASSERT_LE(static_cast<size_t>(offset) + bytes, ico.size());
        EXPECT_EQ(40u, u32(ico, offset));                    // a BITMAPINFOHEADER
        EXPECT_EQ(2u * ico[entry], u32(ico, offset + 8));    // height counts image and mask
        EXPECT_EQ(i < 3 ? 32 : 8, u16(ico, offset + 14));
    }
    EXPECT_EQ((std::vector<int>{48, 32, 16, 48, 32, 16}), sizes);
}
