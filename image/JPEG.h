// Baseline JPEG files in and out of Images through libjpeg, one scanline at a time; library errors become
// logged failures of the call.
#pragma once

#include "image/Image.h"

namespace kw {
namespace wv {

class JPEG {
public:
    // A new image owned by the caller (grey files give equal red, green and blue; alpha is 255), or null.
    static Image* load(const char* fileName);
    // Writes red, green and blue at the given quality (the system uses 75); false when nothing was written.
    static bool save(const Image& image, const char* fileName, int quality);
};

} // namespace wv
} // namespace kw
