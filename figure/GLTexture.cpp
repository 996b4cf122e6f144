// Plain OpenGL 1.1: no automatic mipmaps, so a texture has exactly the levels its image chain brings.
#include "figure/GLTexture.h"

#include "foundation/GL.h"
#include "image/Image.h"


namespace kw {
namespace wv {

GLTexture::GLTexture(const Image& image, const char* name) {
    _name = name;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint id = 0;
    glGenTextures(1, &id);
    _id = id;
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    image.getLevelCount() > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    // OpenGL's first row is the bottom one.
    Image flipped;
    int level = 0;
    for (const Image* source = &image; source != nullptr; source = source->getNext(), ++level) {
        flipped.copyFlipped(*source);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, flipped.getWidth(), flipped.getHeight(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, flipped.getPixels());
    }
}

GLTexture::~GLTexture() {
    GLuint id = _id;
    glDeleteTextures(1, &id);
}

} // namespace wv
} // namespace kw
