#include "config_tool/CropPicture.h"

#include "image/Image.h"
#include "image/JPEG.h"

namespace kw::wv {

CropPicture::CropPicture() = default;
CropPicture::~CropPicture() = default;
CropPicture::CropPicture(CropPicture&& other) noexcept = default;
CropPicture& CropPicture::operator=(CropPicture&& other) noexcept = default;

bool CropPicture::decode(const char* path, int width, int height) {
    *this = CropPicture();
    int fullWidth = 0;
    int fullHeight = 0;
    _source.reset(JPEG::loadForFit(path, width * CropSourceDetail, height * CropSourceDetail, fullWidth, fullHeight));
    if (!_source) {
        return false;
    }
    _fitted.reset(fitPicture(*_source, width, height, _sourcePlacement));
    _photoPlacement = photoPlacement(_sourcePlacement, _source->getWidth(), fullWidth);
    _width = width;
    _height = height;
    _fullWidth = fullWidth;
    _fullHeight = fullHeight;
    return true;
}

bool CropPicture::isFor(int width, int height) const {
    return _source && width == _width && height == _height;
}

const Image& CropPicture::getShown() const { return _fitted ? *_fitted : *_source; }

void CropPicture::releaseShown() { _fitted.reset(); }

CropSquare CropPicture::squareOf(int x1, int y1, int x2, int y2) const {
    return squareFromSource(_photoPlacement, x1, y1, x2, y2);
}

void CropPicture::cornersOf(const CropSquare& square, int& x1, int& y1, int& x2, int& y2) const {
    sourceFromSquare(_photoPlacement, square, x1, y1, x2, y2);
}

Image* CropPicture::crop(const CropSquare& square) const { return cropPicture(*_source, _sourcePlacement, square); }

} // namespace kw::wv
