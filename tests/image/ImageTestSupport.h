// Helpers of the image tests: scratch file names of the test's own and synthetic pictures.
#pragma once

#include "image/Image.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace imagetest {

// A file name of the running test's own in the temporary folder, so that tests may run in parallel processes.
inline std::string tempPath(const char* name) {
    return ::testing::TempDir() + kw::test::ScratchFolder::uniqueName("zt-image") + "-" + name;
}

// A picture whose every pixel differs from its neighbours in some channel.
inline void fillPattern(kw::wv::Image& image) {
    unsigned char* p = image.getPixels();
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x, p += 4) {
            p[0] = static_cast<unsigned char>(x * 5 + y);
            p[1] = static_cast<unsigned char>(y * 3);
            p[2] = static_cast<unsigned char>((x * 7 + y * 11) % 256);
            p[3] = static_cast<unsigned char>(100 + (x + y) % 151);
        }
    }
}

inline const unsigned char* pixelAt(const kw::wv::Image& image, int x, int y) {
    return image.getPixels() + (y * image.getWidth() + x) * 4;
}

} // namespace imagetest
