// A photograph as the image cropper works on it: decoded with just enough detail for the smallest square, fitted
// into the control, and placed both in the decoding's pixels and in the photograph's own, where crops are kept.
// It moves as a whole, so that a photograph decoded once can serve its first texture and the cropper both.
#pragma once

#include "config_tool/CropGeometry.h"
#include "foundation/String.h"
#include "image/PictureFile.h"

#include <memory>

namespace kw::wv {

class Image;
class PictureDecoder;

class CropPicture {
public:
    CropPicture();
    ~CropPicture();
    CropPicture(CropPicture&& other) noexcept;
    CropPicture& operator=(CropPicture&& other) noexcept;

    // Reads the picture file for a control of width × height, upright; pictures other than JPEG through others
    // (none without it). False, and empty, when it cannot be read; failureText() then says why.
    bool decode(const char* path, int width, int height, const PictureDecoder* others = nullptr);
    bool isEmpty() const { return !_source; }
    // The text of the message box for a picture that could not be read, name being how the user knows the file.
    String failureText(const char* name) const;
    // A picture that is not a JPEG file is decoded whole: getSource() is then the whole picture.
    bool isWhole() const { return _format != PictureFormat::JPEG; }
    const Image& getSource() const { return *_source; }
    // Decoded and fitted for a control of that size.
    bool isFor(int width, int height) const;
    int getFullWidth() const { return _fullWidth; }
    int getFullHeight() const { return _fullHeight; }
    // The whole photograph as the control shows it, the control's size; only until releaseShown().
    const Image& getShown() const;
    // The control keeps its own copy of what it shows; the fitted image is no longer needed.
    void releaseShown();

    // Corners in the photograph's pixels to the control's square, and back.
    CropSquare squareOf(int x1, int y1, int x2, int y2) const;
    void cornersOf(const CropSquare& square, int& x1, int& y1, int& x2, int& y2) const;
    // The part of the photograph under the square, a new image in the decoding's pixels.
    Image* crop(const CropSquare& square) const;

private:
    std::unique_ptr<Image> _source;
    std::unique_ptr<Image> _fitted;
    PicturePlacement _sourcePlacement;
    PicturePlacement _photoPlacement;
    int _width = 0;
    int _height = 0;
    int _fullWidth = 0;
    int _fullHeight = 0;
    PictureFormat _format = PictureFormat::Unknown;
    PictureResult _result = PictureResult::Unreadable;
    int _refusedWidth = 0;
    int _refusedHeight = 0;
};

} // namespace kw::wv
