// The pictures the classes ship with: material textures (painted in light greys so that the material colours
// tint them), the placeholder photos shown until the user picks one, and the screensaver's help banner.
#pragma once

#include "tools/artwork/Raster.h"

#include <string>

namespace kw {
namespace wv {
class Image;
} // namespace wv
} // namespace kw

namespace kw {
namespace wv {
namespace tools {

class Pictures {
public:
    static const int Size = 256;

    // The head's texture, wrapped round it: a face at the front (u = 0.5), plain skin behind.
    static Raster head(bool moustache);
    // Near-white cloth for sleeves, trousers, shoes and hair.
    static Raster cloth(float stripeContrast);
    // The border bar's cross-section runs down the picture: inner edge at the bottom, the moulding, outer edge and
    // back at the top. ornate adds a row of beads along the moulding.
    static Raster frame(bool ornate);
    // What the photo panel shows before the user picks a photo.
    static Raster placeholder(bool gold);
    // Three lines of help in the rectangles the screensaver shows as its scrolling banner.
    static Raster helpBanner();
    // The same with other texts in its three lines (the second one, large, in the middle).
    static Raster helpBanner(const char* first, const char* second, const char* third);

    // The raster as an image of the system's own type (caller owns it), and saved as JPEG.
    static Image* toImage(const Raster& r);
    static bool saveJpeg(const Raster& r, const std::string& path, int quality);
};

} // namespace tools
} // namespace wv
} // namespace kw
