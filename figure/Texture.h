// A named OpenGL texture object; figures find their materials' textures by name.
#pragma once

#include "foundation/String.h"

#include <cstdint>

namespace kw {
namespace wv {

// The side in pixels of every material picture: the library keeps its pictures at this size, and a picture of
// another size is fitted into the square when it is loaded.
constexpr int TextureSide = 256;

class Texture {
public:
    Texture();
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const String& getName() const { return _name; }
    std::uint32_t getId() const { return _id; }

protected:
    String _name;
    std::uint32_t _id;
};

} // namespace wv
} // namespace kw
