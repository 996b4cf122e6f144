/*
 * Decodes a photograph for one control size and keeps two placements of it, one for the decoded
 * pixels and one for the full photograph. decode() must succeed before the shown image, the source
 * or a crop is asked for. Stored corners are converted with the full photograph's placement, while
 * crops are cut with the decoding's.
 */
#include "config_tool/CropPicture.h"

#include "image/Image.h"
#include "image/PictureFile.h"

namespace kw::wv {

CropPicture::CropPicture() = default;
// Defined here, where Image is complete, because the owning pointers must be able to delete it.
CropPicture::~CropPicture() = default;
CropPicture::CropPicture(CropPicture&& other) noexcept = default;
CropPicture& CropPicture::operator=(CropPicture&& other) noexcept = default;

bool CropPicture::decode(const char* path, int width, int height, const PictureDecoder* others) {
    *this = CropPicture();
    // A control 300 pixels wide asks for a decoding sized for 2100.
    LoadedPicture loaded = loadPicture(path, width * CropSourceDetail, height * CropSourceDetail, others);
    _result = loaded.result;
    _format = loaded.header.format;
    if (!loaded.image) {
        _refusedWidth = loaded.header.width;
        _refusedHeight = loaded.header.height;
        return false;
    }
    _source = std::move(loaded.image);
    const int fullWidth = loaded.fullWidth;
    const int fullHeight = loaded.fullHeight;
    // Fills _sourcePlacement, from which the next line derives _photoPlacement, so the order
    // matters.
    _fitted.reset(fitPicture(*_source, width, height, _sourcePlacement));
    _photoPlacement = photoPlacement(_sourcePlacement, _source->getWidth(), fullWidth);
    _width = width;
    _height = height;
    _fullWidth = fullWidth;
    _fullHeight = fullHeight;
    return true;
}

String CropPicture::failureText(const char* name) const {
    String text;
    if (_result == PictureResult::TooLarge) {
        text.format("The picture \"%s\" is too large: it has %d x %d pixels. Pictures that are not JPEG photographs "
                    "can have at most %d million pixels; make it smaller or save it as a JPEG file, and try again.",
                    name, _refusedWidth, _refusedHeight, int(MaxWholePicturePixels / 1000000));
    } else {
        text.format("Can't load image \"%s\"", name);
    }
    return text;
}

bool CropPicture::isFor(int width, int height) const {
    return _source && width == _width && height == _height;
}

// Needs a decoded picture. Once the fitted image is released this returns the decoding itself,
// which need not have the control's size.
const Image& CropPicture::getShown() const { return _fitted ? *_fitted : *_source; }

void CropPicture::releaseShown() { _fitted.reset(); }

CropSquare CropPicture::squareOf(int x1, int y1, int x2, int y2) const {
    return squareFromSource(_photoPlacement, x1, y1, x2, y2);
}

void CropPicture::cornersOf(const CropSquare& square, int& x1, int& y1, int& x2, int& y2) const {
    sourceFromSquare(_photoPlacement, square, x1, y1, x2, y2);
}

// The pixels come from _source, so its own placement is used here and not _photoPlacement.
Image* CropPicture::crop(const CropSquare& square) const { return cropPicture(*_source, _sourcePlacement, square); }

} // namespace kw::wv
