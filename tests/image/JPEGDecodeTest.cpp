// Decoding straight into the image grid and decoding reduced for a fit: the first against the library's own
// rows copied pixel by pixel, to the bit; the second by the sizes it picks and against the full-size fit.
#include "image/JPEG.h"

#include "tests/image/ImageTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

using kw::test::LogCapture;
using kw::wv::Image;
using kw::wv::JPEG;
using imagetest::tempPath;

namespace {

// Smooth, as photos mostly are: a reduced decode and the box filter then see the same picture.
void fillSmooth(Image& image) {
    // Rows lie one after another at four bytes a pixel, so a single pointer runs through the whole
    // grid. Blue stays between 64 and 190, because (x + y) * 127 / (width + height) never reaches
    // 127.
    unsigned char* p = image.getPixels();
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x, p += 4) {
            p[0] = static_cast<unsigned char>(x * 255 / image.getWidth());
            p[1] = static_cast<unsigned char>(y * 255 / image.getHeight());
            p[2] = static_cast<unsigned char>((x + y) * 127 / (image.getWidth() + image.getHeight()) + 64);
            p[3] = 255;
        }
    }
}

// Returns the path, and the calling test removes the file. The save is checked with EXPECT because
// ASSERT can't be used in a function that returns a value.
std::string savedPhoto(int w, int h, const char* name, bool smooth = false) {
    Image image(w, h);
    if (smooth) {
        fillSmooth(image);
    } else {
        imagetest::fillPattern(image);
    }
    std::string path = tempPath(name);
    EXPECT_TRUE(JPEG::save(image, path.c_str(), 75));
    return path;
}

std::string savedGrey(int w, int h) {
    std::string path = tempPath("grey.jpg");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct codec;
    jpeg_error_mgr errors;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    codec.err = jpeg_std_error(&errors);
    jpeg_create_compress(&codec);
    jpeg_stdio_dest(&codec, f);
    codec.image_width = w;
    codec.image_height = h;
    codec.input_components = 1;
    codec.in_color_space = JCS_GRAYSCALE;
    // The defaults are chosen from in_color_space, so that field is set first. The quality stays
    // at the library's default.
    jpeg_set_defaults(&codec);
    jpeg_start_compress(&codec, TRUE);
    std::vector<JSAMPLE> row(w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // At 45x31 the sum reaches 44 * 3 + 30 * 7 = 342 and wraps to 86. The sharp edges this
            // gives do no harm, since both decoders read the same file.
            row[x] = static_cast<JSAMPLE>(x * 3 + y * 7);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&codec, &r, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    std::fclose(f);
    return path;
}

// The library's default output (grey or RGB) one row at a time, each sample widened to an opaque pixel.
std::vector<unsigned char> rowByRow(const std::string& path, int& w, int& h) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct codec;
    jpeg_error_mgr errors;
    codec.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&codec);
    jpeg_stdio_src(&codec, f);
    jpeg_read_header(&codec, TRUE);
    jpeg_start_decompress(&codec);
    // The output size and the component count are read after jpeg_start_decompress, which settles
    // them.
    w = static_cast<int>(codec.output_width);
    h = static_cast<int>(codec.output_height);
    int n = codec.output_components;
    std::vector<unsigned char> pixels;
    std::vector<JSAMPLE> row(static_cast<size_t>(w) * n);
    // jpeg_read_scanlines advances output_scanline itself. The loop has to take the last row too,
    // because jpeg_finish_decompress treats unread rows as an error.
    while (codec.output_scanline < codec.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&codec, &r, 1);
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                // A grey row has one sample a pixel, so all three channels take row[x]. In an RGB
                // row pixel 2 takes samples 6, 7 and 8.
                pixels.push_back(row[x * n + (n == 1 ? 0 : c)]);
            }
            pixels.push_back(255);
        }
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    std::fclose(f);
    return pixels;
}

// The sizes are compared first, so that memcmp doesn't run past the end of a smaller picture.
// Alpha counts as well.
bool sameImage(const Image& a, const Image& b) {
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() &&
           std::memcmp(a.getPixels(), b.getPixels(), static_cast<size_t>(a.getWidth()) * a.getHeight() * 4) == 0;
}

// The constructor does the fit and sets scale and offsets through the references. The caller owns
// the new image.
Image* fitOf(const Image& src, int w, int h, float& scale, int& offsetX, int& offsetY) {
    return new Image(src, w, h, scale, offsetX, offsetY);
}

} // namespace

TEST(JPEGDecode, StraightIntoTheGridEqualsTheRowCopy) {
    // Neither 37x19 nor 45x31 is a multiple of the 8x8 block, so blocks at the right and bottom
    // edges are only partly used. The grey file adds the case of one component.
    const std::string paths[] = {savedPhoto(37, 19, "odd.jpg"), savedPhoto(300, 200, "photo.jpg"), savedGrey(45, 31)};
    for (const std::string& path : paths) {
        int w = 0;
        int h = 0;
        std::vector<unsigned char> expected = rowByRow(path, w, h);
        std::unique_ptr<Image> image(JPEG::load(path.c_str()));
        ASSERT_TRUE(image) << path;
        ASSERT_EQ(w, image->getWidth());
        ASSERT_EQ(h, image->getHeight());
        // The buffer holds w * h * 4 bytes, so asserting the size first keeps this comparison
        // inside the loaded image.
        EXPECT_EQ(0, std::memcmp(expected.data(), image->getPixels(), expected.size())) << path;
        std::remove(path.c_str());
    }
}

TEST(JPEGDecode, ReducesOnlyAsFarAsTheFitStillReduces) {
    struct Case {
        int w, h, fitW, fitH;
        int expectedW, expectedH;
    };
    // The reduced sizes are eighths of the file's. For 800x600, 2/8 gives 200 columns, short of
    // 256, while 3/8 gives 300. The 225 rows may fall below 256, because the longer side decides
    // the fit.
    const Case cases[] = {
        {800, 600, 256, 256, 300, 225},   // wider: 3/8 is the first with 256 columns or more
        {600, 800, 256, 256, 225, 300},   // taller: the rows decide
        {2048, 2048, 256, 256, 256, 256}, // an eighth is exactly enough
        {2040, 2040, 256, 256, 510, 510}, // an eighth would be 255: a quarter
        {256, 256, 256, 256, 256, 256},   // a texture: full size
        {200, 100, 256, 256, 200, 100},   // a fit that enlarges: full size
        {800, 600, 0, 0, 800, 600},       // no fit
    };
    for (const Case& c : cases) {
        std::string path = savedPhoto(c.w, c.h, "fit.jpg");
        // Neither value can be a real size, so the checks below also show that loadForFit wrote
        // both.
        int fullW = -1;
        int fullH = -1;
        std::unique_ptr<Image> image(JPEG::loadForFit(path.c_str(), c.fitW, c.fitH, fullW, fullH));
        ASSERT_TRUE(image) << c.w << "x" << c.h;
        EXPECT_EQ(c.expectedW, image->getWidth()) << c.w << "x" << c.h;
        EXPECT_EQ(c.expectedH, image->getHeight()) << c.w << "x" << c.h;
        // The reported size is that of the file, not of the decoded image: 800x600 even where the
        // image is 300x225.
        EXPECT_EQ(c.w, fullW);
        EXPECT_EQ(c.h, fullH);
        if (c.expectedW == c.w) {
            std::unique_ptr<Image> full(JPEG::load(path.c_str()));
            EXPECT_TRUE(sameImage(*full, *image)) << c.w << "x" << c.h << " decoded at full size as load() does";
        }
        std::remove(path.c_str());
    }
}

TEST(JPEGDecode, FittedLoadMatchesTheFullFitExactlyAtFullSizeAndClosely) {
    for (auto [w, h] : {std::pair{100, 75}, {1600, 1200}}) {
        std::string path = savedPhoto(w, h, "fitted.jpg", true);
        std::unique_ptr<Image> full(JPEG::load(path.c_str()));
        float scale;
        int offsetX;
        int offsetY;
        std::unique_ptr<Image> expected(fitOf(*full, 128, 128, scale, offsetX, offsetY));
        float fittedScale;
        int fittedX;
        int fittedY;
        std::unique_ptr<Image> fitted(JPEG::loadFitted(path.c_str(), 128, 128, fittedScale, fittedX, fittedY));
        ASSERT_TRUE(fitted);
        ASSERT_EQ(128, fitted->getWidth());
        ASSERT_EQ(128, fitted->getHeight());
        // The offsets agree because the reduction keeps the shape: 1600x1200 and its eighth,
        // 200x150, are both 4:3.
        EXPECT_EQ(offsetX, fittedX);
        EXPECT_EQ(offsetY, fittedY);
        if (w == 100) {
            EXPECT_TRUE(sameImage(*expected, *fitted)) << "an enlargement decodes at full size";
        } else {
            // Decoded at a fraction, averaged by the codec instead of the box filter: close, not equal.
            long difference = 0;
            for (int i = 0; i < 128 * 128 * 4; ++i) {
                difference += std::abs(expected->getPixels()[i] - fitted->getPixels()[i]);
            }
            // This is the mean over 65,536 bytes, alpha included, so the summed difference has to
            // stay below 65,536.
            EXPECT_LT(difference / (128 * 128 * 4.0), 1.0);
            // The scale returned by loadFitted counts from the decoded picture, here 200 columns
            // instead of 1600, and so is eight times as large: 0.08 for the file becomes 0.64.
            EXPECT_FLOAT_EQ(scale * 1600.0f / 200.0f, fittedScale);
        }
        std::remove(path.c_str());
    }
}

TEST(JPEGDecode, AMissingFileGivesNoImageAndNoSize) {
    LogCapture log;
    int fullW = -1;
    int fullH = -1;
    std::string path = tempPath("missing.jpg");
    // A failed open has to overwrite both sizes with 0, so a caller can't mistake old values for
    // the size of a picture.
    EXPECT_EQ(nullptr, JPEG::loadForFit(path.c_str(), 256, 256, fullW, fullH));
    EXPECT_EQ(0, fullW);
    EXPECT_EQ(0, fullH);
    EXPECT_EQ("Couldn't open file \"" + path + "\"\n", log.text());
}
