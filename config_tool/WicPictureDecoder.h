// The pictures that are not JPEG files (PNG, BMP, GIF, TIFF and whatever else the system reads) through the Windows
// Imaging Component, which every Windows since XP SP3 has.
#pragma once

#include "image/PictureFile.h"

namespace kw::wv {

class WicPictureDecoder : public PictureDecoder {
public:
    Image* decode(const char* fileName) const override;
};

} // namespace kw::wv
