// The kind and size of a picture file told by its first bytes (and a TIFF file's first directory), as written by
// hand here: each layout the readers know, and damaged or short ones that tell no size.
#include "image/PictureFile.h"

#include "image/Image.h"
#include "tests/image/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using kw::wv::PictureFormat;
using kw::wv::readPictureHeader;
using imagetest::tempPath;

namespace {

// Low byte first: 640, or 0x0280, becomes 80 02. The shift binds tighter than the mask, so v >> 8
// & 0xff is the high byte.
std::string le16(unsigned v) { return {char(v & 0xff), char(v >> 8 & 0xff)}; }
std::string le32(uint32_t v) { return le16(v & 0xffff) + le16(v >> 16); }
std::string be16(unsigned v) { return {char(v >> 8 & 0xff), char(v & 0xff)}; }
std::string be32(uint32_t v) { return be16(v >> 16) + be16(v & 0xffff); }

// The length 16 is given because the literal contains zero bytes, at which a plain conversion
// would stop. Signature, chunk length and chunk name fill those 16 bytes; width and height follow
// at 16 and 20.
std::string png(uint32_t w, uint32_t h) { return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + be32(w) + be32(h); }

std::string bmp(uint32_t headerSize, const std::string& sides) {
    // The file header takes 14 bytes, so headerSize lies at 14 and the sides at 18. The caller
    // packs the sides to match: two 16-bit values for a header of 12 bytes, two 32-bit values for
    // the larger ones.
    return "BM" + le32(0) + le32(0) + le32(54) + le32(headerSize) + sides + std::string(12, '\0');
}

// A little-endian TIFF file whose first directory comes after 100 bytes of pixels: a SHORT width, a LONG height.
std::string tiffLittle(uint32_t directory, uint16_t entries) {
    // The header takes 8 bytes and the filler 92, so the directory really begins at 100. Any other
    // value for directory points away from it.
    std::string t = "II" + le16(42) + le32(directory) + std::string(100 - 8, 'x');
    // Two entries are always written whatever this count says, so a test can claim too few or too
    // many.
    t += le16(entries);
    // An entry is tag, type, count and a value field of four bytes. A SHORT fills just two of
    // them, hence the le16(0) behind it.
    t += le16(256) + le16(3) + le32(1) + le16(640) + le16(0);
    t += le16(257) + le16(4) + le32(1) + le32(480);
    return t + le32(0);
}

std::string tiffBig() {
    std::string t = "MM" + be16(42) + be32(8) + be16(2);
    t += be16(256) + be16(4) + be32(1) + be32(5000);
    // The types are swapped against tiffLittle, so both sides are read as SHORT and as LONG. A
    // SHORT stands in the first two bytes of its field; read as a big-endian LONG, 7000 would come
    // out as 458,752,000.
    t += be16(257) + be16(3) + be32(1) + be16(7000) + be16(0);
    return t + be32(0);
}

TEST(PictureFileTest, HeadersTellTheKindAndSize) {
    struct Case {
        const char* what;
        std::string bytes;
        PictureFormat format;
        int width;
        int height;
    };
    // A known format with size 0x0 means that the kind was recognised but no size found. A PNG cut
    // to 20 bytes ends before its height and counts as Unknown. A side too large for an int is
    // held at 0x7fffffff.
    const Case cases[] = {
        {"jpeg", std::string("\xff\xd8\xff\xe0", 4) + std::string(20, '\0'), PictureFormat::JPEG, 0, 0},
        {"png", png(16000, 9000), PictureFormat::PNG, 16000, 9000},
        {"png beyond an int", png(0xffffffffu, 2), PictureFormat::PNG, 0x7fffffff, 2},
        {"gif", "GIF89a" + le16(320) + le16(200) + std::string(10, '\0'), PictureFormat::GIF, 320, 200},
        {"bmp", bmp(40, le32(800) + le32(600)), PictureFormat::BMP, 800, 600},
        {"bmp stored top row first", bmp(124, le32(800) + le32(uint32_t(-600))), PictureFormat::BMP, 800, 600},
        {"bmp of the oldest kind", bmp(12, le16(64) + le16(48)), PictureFormat::BMP, 64, 48},
        {"tiff, directory after the pixels", tiffLittle(100, 2), PictureFormat::TIFF, 640, 480},
        {"tiff, big-endian", tiffBig(), PictureFormat::TIFF, 5000, 7000},
        {"tiff, directory past the end", tiffLittle(0x7ffffff0, 2), PictureFormat::TIFF, 0, 0},
        {"tiff, a count beyond its entries", tiffLittle(100, 0xffff), PictureFormat::TIFF, 640, 480},
        {"tiff, only the width", tiffLittle(100, 1), PictureFormat::TIFF, 0, 0},
        {"png cut short", png(10, 10).substr(0, 20), PictureFormat::Unknown, 0, 0},
        {"text", "hello, this is no picture at all", PictureFormat::Unknown, 0, 0},
        {"empty", "", PictureFormat::Unknown, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string path = tempPath("header");
        {
            // The inner block closes the stream, so the bytes are on disk before the header is
            // read. Binary mode keeps line feeds, such as those in the PNG signature, from being
            // translated.
            std::ofstream out(path, std::ios::binary);
            out << c.bytes;
        }
        const kw::wv::PictureHeader header = readPictureHeader(path.c_str());
        EXPECT_EQ(c.format, header.format) << c.what;
        EXPECT_EQ(c.width, header.width) << c.what;
        EXPECT_EQ(c.height, header.height) << c.what;
        std::remove(path.c_str());
    }
    EXPECT_EQ(PictureFormat::Unknown, readPictureHeader(tempPath("missing").c_str()).format);
}

TEST(PictureFileTest, TransparentPartsBecomeWhite) {
    const unsigned char pixels[4][4] = {{200, 100, 10, 255}, {200, 100, 10, 0}, {200, 100, 10, 128}, {0, 0, 0, 51}};
    // Each channel is (c * a + 255 * (255 - a)) / 255. For 200 at alpha 128 that is (25600 +
    // 32385) / 255, about 227; black at alpha 51 gives 204.
    const unsigned char rgb[4][3] = {{200, 100, 10}, {255, 255, 255}, {227, 177, 132}, {204, 204, 204}};
    for (bool blueFirst : {false, true}) {
        kw::wv::Image image(4, 1);
        std::memcpy(image.getPixels(), pixels, sizeof pixels);
        kw::wv::layOnWhite(image, blueFirst);
        for (int i = 0; i < 4; ++i) {
            const unsigned char* p = image.getPixels() + 4 * i;
            // The input is the same in both passes, so blueFirst asks for red and blue to change
            // places in the result. Green stays where it is.
            EXPECT_EQ(rgb[i][blueFirst ? 2 : 0], p[0]) << i << blueFirst;
            EXPECT_EQ(rgb[i][1], p[1]) << i;
            EXPECT_EQ(rgb[i][blueFirst ? 0 : 2], p[2]) << i << blueFirst;
            EXPECT_EQ(255, p[3]) << i;
        }
    }
}

} // namespace
