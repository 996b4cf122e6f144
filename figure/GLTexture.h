// An Image uploaded into an OpenGL 1.1 texture object: one mipmap level per image of its chain, rows flipped so
// that the image's top is at t = 1, clamped at the edges. Create and delete it while its context is current.
#pragma once

#include "figure/Texture.h"

namespace kw {
namespace wv {

class Image;

class GLTexture : public Texture {
public:
    // Uploads at once into the current context; the image stays the caller's.
    GLTexture(const Image& image, const char* name);
    ~GLTexture() override;
};

} // namespace wv
} // namespace kw
