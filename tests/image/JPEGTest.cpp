/*
 * Saves and loads JPEG files in the temporary folder and checks pixels, sizes, return values and
 * the exact log text. Lossy round trips are judged by tolerances, while sizes, alpha and messages
 * have to match exactly. Valid bytes from savedPicture are cut or altered to provoke errors, and
 * writeLibraryJpeg supplies grey and CMYK files. A failure shows both in the result, null or
 * false, and in the log where a message is due. A LogCapture therefore has to exist before the
 * call it watches, and its text grows until it goes out of scope.
 */
#include "image/JPEG.h"

#include "tests/image/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <jpeglib.h>

using kw::wv::Image;
using kw::wv::JPEG;
using kw::test::LogCapture;
using imagetest::pixelAt;
using kw::test::readFile;
using imagetest::tempPath;
using kw::test::writeFile;

namespace {

// Smooth enough that quality-75 compression stays close to it.
void fillGradient(Image& image) {
    // With 37 columns red rises by 6 or 7 a column, and with 19 rows green rises by 13 or 14 a
    // row. Alpha is never 255 here, so an opaque pixel after loading can't be a leftover of the
    // source.
    unsigned char* p = image.getPixels();
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x, p += 4) {
            p[0] = static_cast<unsigned char>(x * 255 / image.getWidth());
            p[1] = static_cast<unsigned char>(y * 255 / image.getHeight());
            p[2] = static_cast<unsigned char>(128);
            p[3] = static_cast<unsigned char>(x % 2 ? 0 : 77); // dropped by the file
        }
    }
}

// A file written straight through the library with 1 (grey) or 4 (CMYK) components: the program itself only
// writes RGB. Every component of a sample is (x + y) × 4.
void writeLibraryJpeg(const std::string& path, int width, int height, int components, J_COLOR_SPACE space) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE returns from the function on failure, which is why this helper returns void.
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct codec;
    jpeg_error_mgr errors;
    codec.err = jpeg_std_error(&errors);
    jpeg_create_compress(&codec);
    jpeg_stdio_dest(&codec, f);
    codec.image_width = width;
    codec.image_height = height;
    codec.input_components = components;
    codec.in_color_space = space;
    jpeg_set_defaults(&codec);
    // This has to follow jpeg_set_defaults, which sets a quality of its own. The higher quality
    // keeps the grey samples within the narrow tolerance of the test that reads them.
    jpeg_set_quality(&codec, 90, TRUE);
    jpeg_start_compress(&codec, TRUE);
    std::string row(static_cast<size_t>(width) * components, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * components; ++x) {
            // Here x counts samples, not pixels. With 4 components, sample 9 of row 1 belongs to
            // pixel 2 and becomes (2 + 1) * 4 = 12. The largest value for the 24x16 grey file is
            // (23 + 15) * 4 = 152, so nothing wraps.
            row[x] = static_cast<char>((x / components + y) * 4);
        }
        JSAMPROW r = reinterpret_cast<JSAMPROW>(&row[0]);
        jpeg_write_scanlines(&codec, &r, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    std::fclose(f);
}

// Hands back the bytes of a valid file, not its path, so that tests can cut or alter them in
// memory and write the result elsewhere.
std::string savedPicture(int w, int h) {
    Image image(w, h);
    imagetest::fillPattern(image);
    std::string path = tempPath("zt_picture.jpg");
    EXPECT_TRUE(JPEG::save(image, path.c_str(), 75));
    return readFile(path);
}

} // namespace

TEST(JPEG, SaveAndLoadRoundTripWithinCompressionTolerance) {
    // 256x256 divides evenly into 8x8 blocks; 37x19 leaves partly used blocks at the right and
    // bottom edges.
    for (auto [w, h] : {std::pair{256, 256}, {37, 19}}) {
        Image image(w, h);
        fillGradient(image);
        std::string path = tempPath("zt_roundtrip.jpg");
        LogCapture log;
        ASSERT_TRUE(JPEG::save(image, path.c_str(), 75));
        std::unique_ptr<Image> loaded(JPEG::load(path.c_str()));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(log.text(), "");
        ASSERT_EQ(loaded->getWidth(), w);
        ASSERT_EQ(loaded->getHeight(), h);
        long long totalError = 0;
        int worst = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < 3; ++c) {
                    // The bytes are promoted to int before the subtraction, so a darker result
                    // gives a negative difference for abs instead of wrapping.
                    int d = std::abs(pixelAt(*loaded, x, y)[c] - pixelAt(image, x, y)[c]);
                    totalError += d;
                    worst = d > worst ? d : worst;
                }
                ASSERT_EQ(pixelAt(*loaded, x, y)[3], 255);
            }
        }
        // The mean leaves alpha out. At 37x19 it covers 2109 samples, so the total error has to
        // stay below 4218.
        EXPECT_LT(double(totalError) / (w * h * 3), 2.0) << w << "x" << h;
        // Catches a single bad spot that the mean would hide: one sample off by 200 adds less than
        // 0.1 to the mean at 37x19.
        EXPECT_LT(worst, 24) << w << "x" << h;
    }
}

TEST(JPEG, QualityChangesTheFile) {
    Image image(64, 64);
    imagetest::fillPattern(image);
    std::string low = tempPath("zt_q10.jpg");
    std::string high = tempPath("zt_q95.jpg");
    ASSERT_TRUE(JPEG::save(image, low.c_str(), 10));
    ASSERT_TRUE(JPEG::save(image, high.c_str(), 95));
    // The same picture has to take more than twice the bytes at quality 95 as at 10, which shows
    // that the quality argument reaches the encoder.
    EXPECT_LT(readFile(low).size() * 2, readFile(high).size());
}

TEST(JPEG, GreyFilesLoadAsEqualChannelsOpaque) {
    std::string path = tempPath("zt_grey.jpg");
    writeLibraryJpeg(path, 24, 16, 1, JCS_GRAYSCALE);
    std::unique_ptr<Image> loaded(JPEG::load(path.c_str()));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getWidth(), 24);
    ASSERT_EQ(loaded->getHeight(), 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
            const unsigned char* p = pixelAt(*loaded, x, y);
            // The channels must be exactly equal, since one grey sample feeds all three. Only the
            // comparison with the written value needs a tolerance for compression.
            ASSERT_EQ(p[0], p[1]);
            ASSERT_EQ(p[1], p[2]);
            ASSERT_EQ(p[3], 255);
            ASSERT_NEAR(p[0], (x + y) * 4, 6) << x << "," << y;
        }
    }
}

TEST(JPEG, FilesOfOtherComponentCountsKeepTheMarkerColour) {
    std::string path = tempPath("zt_cmyk.jpg");
    writeLibraryJpeg(path, 8, 6, 4, JCS_CMYK);
    LogCapture log;
    std::unique_ptr<Image> loaded(JPEG::load(path.c_str()));
    // A CMYK file isn't a failure: load returns an image of the right size and logs nothing, but
    // its pixels hold Image::Marker instead of converted colours.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(loaded->getWidth(), 8);
    ASSERT_EQ(loaded->getHeight(), 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const unsigned char* p = pixelAt(*loaded, x, y);
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(p[c], Image::Marker[c]) << x << "," << y;
            }
        }
    }
}

TEST(JPEG, FilesThatCannotBeOpenedOrWrittenAreLogged) {
    LogCapture log;
    std::string missing = tempPath("zt_no_such_file.jpg");
    std::remove(missing.c_str());
    EXPECT_EQ(JPEG::load(missing.c_str()), nullptr);
    EXPECT_EQ(log.text(), "Couldn't open file \"" + missing + "\"\n");

    Image image(4, 4);
    // The folder in this name doesn't exist, and opening a file for writing doesn't create one.
    std::string unwritable = tempPath("zt_no_such_dir/x.jpg");
    EXPECT_FALSE(JPEG::save(image, unwritable.c_str(), 75));
    // The capture still holds the message of the failed load, so both lines are expected, in the
    // order of the calls.
    EXPECT_EQ(log.text(), "Couldn't open file \"" + missing + "\"\n" + "JPEG::save   Can't write file \"" +
                              unwritable + "\"\n");
}

TEST(JPEG, EmptyImagesAreNotWritten) {
    LogCapture log;
    Image empty;
    std::string path = tempPath("zt_empty.jpg");
    // Clears the path first, so that bytes found there afterwards could only come from this save.
    // The refusal itself is silent, as the empty log shows.
    std::remove(path.c_str());
    EXPECT_FALSE(JPEG::save(empty, path.c_str(), 75));
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(log.text(), "");
}

TEST(JPEG, ALibraryErrorWhileWritingFailsTheSave) {
    Image wide(70000, 1); // wider than the file format allows
    // Makes sure that the image really has this width, so that the refusal below comes from the
    // save. The format stores each side in 16 bits, at most 65535.
    ASSERT_EQ(wide.getWidth(), 70000);
    std::string path = tempPath("zt_too_wide.jpg");
    LogCapture log;
    EXPECT_FALSE(JPEG::save(wide, path.c_str(), 75));
    EXPECT_EQ(log.text(), "JPEG::save Error \"jpeg error\"\n");
    EXPECT_EQ(std::remove(path.c_str()), 0); // closed again, so that it can go
}

TEST(JPEG, DataThatIsNotAPictureFailsWithTheLibraryError) {
    std::string good = savedPicture(64, 48);
    // Makes sure that the cut at 100 bytes below falls well before the end of the file.
    ASSERT_GT(good.size(), 600u);
    // The first two bytes of a valid file are its start marker. The last case puts the end marker
    // FF D9 straight after it, so the file is framed properly but has no picture.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text", "This is a text file, not a picture.\n"},
        {"empty", ""},
        {"only the start marker", good.substr(0, 2)},
        {"cut inside the headers", good.substr(0, 100)},
        {"no frame header", good.substr(0, 2) + std::string("\xFF\xD9", 2)},
    };
    std::string path = tempPath("zt_corrupt.jpg");
    for (const Case& c : cases) {
        writeFile(path, c.bytes);
        // A new capture for each case, so that exactly one message is expected every time.
        LogCapture log;
        EXPECT_EQ(JPEG::load(path.c_str()), nullptr) << c.what;
        EXPECT_EQ(log.text(), "JPEG::load Error \"jpeg error\"\n") << c.what;
    }
}

TEST(JPEG, DamagedPicturesNeverCrash) {
    std::string good = savedPicture(128, 96);
    ASSERT_GT(good.size(), 2000u); // mostly scan data
    std::string path = tempPath("zt_damaged.jpg");
    // A file cut in the scan data still decodes: the library warns and fills the rest.
    writeFile(path, good.substr(0, good.size() * 2 / 3));
    std::unique_ptr<Image> cut(JPEG::load(path.c_str()));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getWidth(), 128);

    // Every position overwritten in turn: each load either fails with the message or gives the header's size.
    LogCapture log;
    int failures = 0;
    // Takes every fifth byte and starts from a fresh copy, so each load meets a single changed
    // byte. The first one, at 0, breaks the start marker, so at least one load has to fail.
    for (size_t i = 0; i < good.size(); i += 5) {
        std::string bytes = good;
        // XOR with a mask that isn't zero always changes the byte: 0x00 becomes 0xA5 and 0xFF
        // becomes 0x5A.
        bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
        writeFile(path, bytes);
        std::unique_ptr<Image> image(JPEG::load(path.c_str()));
        if (image == nullptr) {
            ++failures;
        } else {
            EXPECT_GT(image->getWidth() * image->getHeight(), 0) << i;
        }
    }
    EXPECT_GT(failures, 0);
    std::string text = log.text();
    size_t lines = 0;
    // Counts the messages: after a hit the search resumes one character further on, and it ends
    // when find returns npos.
    for (size_t at = 0; (at = text.find("JPEG::load Error \"jpeg error\"\n", at)) != std::string::npos; ++at) {
        ++lines;
    }
    // One message for each failed load. The load of the cut file isn't counted, because the
    // capture began after it.
    EXPECT_EQ(lines, size_t(failures));
}

TEST(JPEG, AbsurdDimensionsAreRefusedBeforeAllocating) {
    std::string bytes = savedPicture(64, 48);
    size_t sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // SOF0: marker, length (2), precision (1), height (2), width (2).
    for (size_t at : {sof + 5, sof + 7}) {
        // 0xFFDC is 65500, the largest side the library accepts, so the refusal has to come from
        // the loader's own limit, with its own message. At four bytes a pixel the grid would take
        // 17,161,000,000 bytes.
        bytes[at] = static_cast<char>(0xFF);
        bytes[at + 1] = static_cast<char>(0xDC);
    }
    std::string path = tempPath("zt_huge.jpg");
    writeFile(path, bytes);
    LogCapture log;
    EXPECT_EQ(JPEG::load(path.c_str()), nullptr);
    EXPECT_EQ(log.text(), "JPEG::load Error \"image too large\"\n");
}
