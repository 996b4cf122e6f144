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
    // The photo decoded at the smallest of the library's reduced sizes (n/8 of each side) that a fit into
    // fitWidth × fitHeight still only reduces; at full size when none does, which then equals load(). The size
    // of the whole photo comes back in fullWidth × fullHeight (0 × 0 on failure), for mapping positions on the
    // reduced image back to the photo's own pixels.
    static Image* loadForFit(const char* fileName, int fitWidth, int fitHeight, int& fullWidth, int& fullHeight);
    // loadForFit() for a photograph as it is seen: turned as its EXIF orientation asks (as stored when it has none,
    // or a damaged one), the fit and the full size being those of the upright picture.
    static Image* loadUpright(const char* fileName, int fitWidth, int fitHeight, int& fullWidth, int& fullHeight);
    // loadForFit() and the fitting constructor in one: a new w × h image, with the scale and placement of the
    // fit on the decoded image, or null.
    static Image* loadFitted(const char* fileName, int w, int h, float& scale, int& offsetX, int& offsetY);
    // Writes red, green and blue at the given quality (the system uses 75); false when nothing was written.
    static bool save(const Image& image, const char* fileName, int quality);
};

} // namespace wv
} // namespace kw
