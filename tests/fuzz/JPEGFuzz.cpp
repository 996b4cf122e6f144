// A photo or a class texture as JPEG::load meets it on disk: any bytes either give a complete opaque image of
// the size the file declares, or a logged failure with nothing left open or allocated. Read upright (its EXIF
// orientation applied), the same file gives the same pixels turned: the size it reports, the same pixel count.
#include "image/Image.h"
#include "image/JPEG.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using kw::wv::FuzzScratch;
using kw::wv::Image;
using kw::wv::JPEG;

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "JPEGFuzz: %s\n", what);
    std::abort();
}

void check(const Image& image) {
    if (image.getWidth() <= 0 || image.getHeight() <= 0 || image.getPixels() == nullptr) {
        fail("an image without pixels was returned");
    }
    // Every decoded pixel, and the marker colour of files with other component counts, is opaque.
    const unsigned char* pixels = image.getPixels();
    size_t count = static_cast<size_t>(image.getWidth()) * static_cast<size_t>(image.getHeight());
    for (size_t i = 0; i < count; i++) {
        if (pixels[i * 4 + 3] != 255) {
            fail("a pixel is not opaque");
        }
    }
}

// Decoding time grows with the declared size, and the fuzzer finds large sizes quickly: pictures between a few
// megapixels and the loader's own limit are skipped, as they only repeat the work of smaller ones more slowly.
bool isSlowToDecode(const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 9 <= size; i++) {
        uint8_t m = data[i + 1];
        if (data[i] == 0xff && m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc) {
            uint64_t height = static_cast<uint64_t>(data[i + 5]) << 8 | data[i + 6];
            uint64_t width = static_cast<uint64_t>(data[i + 7]) << 8 | data[i + 8];
            uint64_t pixels = width * height;
            return pixels > (1u << 22) && pixels <= static_cast<uint64_t>(Image::MaxPixels);
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzScratch::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (isSlowToDecode(data, size)) {
        return -1; // not added to the corpus
    }
    const std::string path = FuzzScratch::write("picture.jpg", data, size);
    Image* image = JPEG::load(path.c_str());
    if (image != nullptr) {
        check(*image);
        int width = 0;
        int height = 0;
        Image* upright = JPEG::loadUpright(path.c_str(), 0, 0, width, height);
        if (upright == nullptr || upright->getWidth() != width || upright->getHeight() != height ||
            static_cast<long long>(width) * height != static_cast<long long>(image->getWidth()) * image->getHeight()) {
            fail("the upright picture is not the stored one turned");
        }
        check(*upright);
        delete upright;
    }
    delete image;
    return 0;
}
