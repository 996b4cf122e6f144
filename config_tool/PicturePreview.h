// The configuration tool's live preview of the current picture frame: the scene a selection fills, and a new crop
// on its figure before its file is read again. Which picture a face wears is the library's to say.
#pragma once

#include "foundation/String.h"
#include "scene/PictureFrameStage.h"

namespace kw::wv {

class Image;

class PicturePreview : public PictureFrameStage {
public:
    // Shows image on the figure's material without reading the picture's file again.
    virtual void setMaterialImage(PictureFrameDescription* description, const String& material,
                                  const String& texture, Image* image) = 0;
};

} // namespace kw::wv
