// The texture object belongs to the subclass that created it; the base only holds its name.
#include "figure/Texture.h"

namespace kw {
namespace wv {

Texture::Texture() : _id(0) {}

Texture::~Texture() {}

} // namespace wv
} // namespace kw
