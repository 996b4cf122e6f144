// The orientation tag read from EXIF blocks good and bad, and the eight orientations applied to a picture of cells
// that no turn or mirror maps onto itself: in memory to the pixel, and through JPEG files of the project's writer.
#include "image/ExifOrientation.h"

#include "image/Image.h"
#include "image/JPEG.h"
#include "tests/image/ImageTestSupport.h"
#include "tests/support/OrientedPhoto.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using kw::wv::exifOrientation;
using kw::wv::Image;
using kw::wv::JPEG;
using kw::wv::Orientation;
using imagetest::tempPath;

namespace {

int orientationOf(const std::string& block) {
    return static_cast<int>(exifOrientation(reinterpret_cast<const unsigned char*>(block.data()), block.size()));
}

// Offsets into exifBlock(): the TIFF block starts after "Exif\0\0".
const size_t Tiff = 6;
const size_t FirstDirectory = Tiff + 4;
const size_t EntryCount = Tiff + 8;
const size_t EntryType = Tiff + 12;
const size_t EntryValueCount = Tiff + 14;
const size_t EntryValue = Tiff + 18;
const size_t NextDirectory = Tiff + 22;

std::string patched(std::string block, size_t at, const std::string& bytes) {
    block.replace(at, bytes.size(), bytes);
    return block;
}

TEST(ExifOrientationTest, ReadsEveryOrientationInBothByteOrders) {
    for (int value = 1; value <= 8; ++value) {
        EXPECT_EQ(value, orientationOf(kw::test::exifBlock(value, false))) << value;
        EXPECT_EQ(value, orientationOf(kw::test::exifBlock(value, true))) << value;
    }
}

TEST(ExifOrientationTest, DamagedOrHostileBlocksMeanAsStored) {
    const std::string good = kw::test::exifBlock(6);
    struct Case {
        const char* what;
        std::string block;
        int expected;
    };
    const Case cases[] = {
        {"no EXIF name", patched(good, 0, "Exig"), 1},
        {"another APP1 block", std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 33), 1},
        {"no byte order", patched(good, Tiff, "IM"), 1},
        {"not a TIFF block", patched(good, Tiff + 2, std::string("\x2b\0", 2)), 1},
        {"directory past the end", patched(good, FirstDirectory, std::string("\xf0\xff\xff\xff", 4)), 1},
        {"directory at the last byte", patched(good, FirstDirectory, std::string("\x13\0\0\0", 4)), 1},
        {"no entries", patched(good, EntryCount, std::string("\0\0", 2)), 1},
        // The count is read only as far as the bytes go; the one entry there is still found.
        {"huge count", patched(good, EntryCount, "\xff\xff"), 6},
        {"text instead of a number", patched(good, EntryType, std::string("\x02\0", 2)), 1},
        {"two values", patched(good, EntryValueCount, std::string("\x02\0\0\0", 4)), 1},
        {"huge value count", patched(good, EntryValueCount, "\xff\xff\xff\xff"), 1},
        {"value 0", patched(good, EntryValue, std::string("\0\0", 2)), 1},
        {"value 9", patched(good, EntryValue, std::string("\x09\0", 2)), 1},
        {"value 0xffff", patched(good, EntryValue, "\xff\xff"), 1},
        {"a LONG value", patched(patched(good, EntryType, std::string("\x04\0", 2)), EntryValue,
                                 std::string("\x08\0\0\0", 4)), 8},
        // Only the first directory is read: a chain that leads back to itself is never followed.
        {"next directory is itself", patched(good, NextDirectory, std::string("\x08\0\0\0", 4)), 6},
        {"next directory is itself, no orientation",
         patched(patched(good, NextDirectory, std::string("\x08\0\0\0", 4)), Tiff + 10, "\x13\x01"), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, orientationOf(c.block)) << c.what;
    }
    EXPECT_EQ(Orientation::Upright, exifOrientation(nullptr, 0));
}

TEST(ExifOrientationTest, EveryShortenedBlockMeansAsStored) {
    const std::string good = kw::test::exifBlock(3, true);
    // The entry of twelve bytes ends where the next directory's offset begins; anything shorter lacks it.
    for (size_t size = 0; size < NextDirectory; ++size) {
        EXPECT_EQ(1, orientationOf(good.substr(0, size))) << size;
    }
    EXPECT_EQ(3, orientationOf(good.substr(0, NextDirectory)));
}

TEST(ExifOrientationTest, EachOrientationTurnsTheStoredCellsUpright) {
    Image upright;
    kw::test::paintCells(upright, "ABC/DEF", 1);
    for (int value = 1; value <= 8; ++value) {
        Image stored;
        kw::test::paintCells(stored, kw::test::StoredCells[value], 1);
        Image turned;
        turned.copyOriented(stored, static_cast<Orientation>(value));
        ASSERT_EQ(3, turned.getWidth()) << value;
        ASSERT_EQ(2, turned.getHeight()) << value;
        EXPECT_EQ(0, std::memcmp(upright.getPixels(), turned.getPixels(), 3 * 2 * 4)) << value;
    }
}

// Each cell's centre in the upright picture of cells of the given size.
void expectUprightCells(const Image& image, int cellSize, const std::string& what) {
    ASSERT_EQ(kw::test::CellColumns * cellSize, image.getWidth()) << what;
    ASSERT_EQ(kw::test::CellRows * cellSize, image.getHeight()) << what;
    const char* rows[] = {"ABC", "DEF"};
    for (int row = 0; row < kw::test::CellRows; ++row) {
        for (int column = 0; column < kw::test::CellColumns; ++column) {
            EXPECT_TRUE(kw::test::showsCell(image, column * cellSize + cellSize / 2, row * cellSize + cellSize / 2,
                                            rows[row][column]))
                << what << " cell " << rows[row][column];
        }
    }
}

TEST(ExifOrientationTest, PhotographsAreDecodedUprightAtFullAndReducedSizes) {
    for (int value = 1; value <= 8; ++value) {
        const std::string path = tempPath(("oriented" + std::to_string(value) + ".jpg").c_str());
        ASSERT_TRUE(kw::test::writeOrientedPhoto(path, value, 32));
        const std::string what = "orientation " + std::to_string(value);
        int fullW = 0;
        int fullH = 0;
        std::unique_ptr<Image> full(JPEG::loadUpright(path.c_str(), 0, 0, fullW, fullH));
        ASSERT_TRUE(full) << what;
        EXPECT_EQ(96, fullW) << what;
        EXPECT_EQ(64, fullH) << what;
        expectUprightCells(*full, 32, what);

        // The fit is that of the upright picture: a quarter of each side is decoded, whichever way it is stored.
        std::unique_ptr<Image> reduced(JPEG::loadUpright(path.c_str(), 24, 16, fullW, fullH));
        ASSERT_TRUE(reduced) << what;
        EXPECT_EQ(96, fullW) << what;
        expectUprightCells(*reduced, 8, what + " reduced");

        // The plain loaders keep the pixels as stored.
        std::unique_ptr<Image> stored(JPEG::load(path.c_str()));
        ASSERT_TRUE(stored);
        EXPECT_EQ(value >= 5 ? 64 : 96, stored->getWidth()) << what;
        std::remove(path.c_str());
    }
}

} // namespace
