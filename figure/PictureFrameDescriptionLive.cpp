// The figure's side of a picture frame description: building, deleting and updating the live PictureFrame.
#include "description/PictureFrameDescription.h"

#include "figure/PictureFrame.h"

namespace kw {
namespace wv {

// A failed load throws the picture frame's text (const char*) on to the scene, which logs it; nothing of the
// figure is kept then.
bool PictureFrameDescription::load(AnimationSystem* system) {
    unload();
    _pictureFrame = new PictureFrame(system, this);
    return true;
}

void PictureFrameDescription::unload() {
    delete _pictureFrame;
    _pictureFrame = nullptr;
}

void PictureFrameDescription::showMaterialColor(const String& material, const Color& color) {
    const unsigned char rgba[4] = {color.r, color.g, color.b, color.a};
    _pictureFrame->setMaterialColor(material, rgba);
}

void PictureFrameDescription::showMaterialTexture(const String& material, const String& texture) {
    _pictureFrame->setMaterialTexture(material, texture);
}

bool PictureFrameDescription::dropShownTexture(const String& texture) {
    return _pictureFrame->deleteTexture(texture.getText());
}

} // namespace wv
} // namespace kw
