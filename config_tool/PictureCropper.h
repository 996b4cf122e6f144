// The image cropper as the configuration tool uses it; crops are corners in the photograph's pixels.
#pragma once

#include "foundation/Color.h"
#include "foundation/String.h"

namespace kw::wv {

class CropPicture;

class PictureCropper {
public:
    virtual ~PictureCropper() = default;
    // Shows the picture file at path; false (nothing shown, failure says why in the user's words) when it cannot
    // be read. Telling the user is the caller's.
    virtual bool load(const String& path, String& failure) = 0;
    // Shows the photograph at path from a decoding made for a control of the texture's size, taking it over, so
    // that a photograph just read for its first texture is not read again; one made for another size is read
    // again as load() reads it, with load()'s result.
    virtual bool show(const String& path, CropPicture& picture, String& failure) = 0;
    virtual void clear(const Color& color) = 0;
    virtual void resetCrop() = 0;
    virtual void setCrop(int x1, int y1, int x2, int y2) = 0;
    virtual void getCrop(int& x1, int& y1, int& x2, int& y2) const = 0;
    virtual bool isChanged() const = 0;
    virtual void setChanged(bool changed) = 0;
    virtual bool isEditable() const = 0;
    virtual void setEditable(bool editable) = 0;
    // Builds a pending cropped image now.
    virtual void flush() = 0;
};

} // namespace kw::wv
