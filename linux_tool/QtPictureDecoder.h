// The pictures that are not JPEG files (PNG, BMP, GIF, TIFF) read through Qt's image readers, whole and as they
// are stored, their transparent parts laid on white: what the Windows tool reads through its imaging component.
#pragma once

#include "image/PictureFile.h"

namespace kw::wv {

class QtPictureDecoder : public PictureDecoder {
public:
    Image* decode(const char* fileName) const override;
};

} // namespace kw::wv
