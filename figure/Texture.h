// A named OpenGL texture object; figures find their materials' textures by name.
#pragma once

#include "description/TextureDescription.h"
#include "foundation/String.h"

#include <cstdint>

namespace kw {
namespace wv {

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
