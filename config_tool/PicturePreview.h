// The configuration tool's live preview of the current picture frame: the scene a selection fills, and the
// pictures on its figure.
#pragma once

#include "foundation/String.h"
#include "scene/PictureFrameStage.h"

namespace kw::wv {

class Image;

class PicturePreview : public PictureFrameStage {
public:
    // Binds the picture of that name to the description's material and shows it on the figure.
    virtual void setMaterialTexture(PictureFrameDescription* description, const String& material,
                                    const String& texture) = 0;
    // Shows image on the figure's material without reading the picture's file again.
    virtual void setMaterialImage(PictureFrameDescription* description, const String& material,
                                  const String& texture, Image* image) = 0;
};

} // namespace kw::wv
