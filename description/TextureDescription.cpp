// Texture descriptions and their texture block writer.
#include "description/TextureDescription.h"

namespace kw {
namespace wv {

TextureDescription::TextureDescription() : _x1(0), _y1(0), _x2(0), _y2(0) {}

void TextureDescription::setCrop(int x1, int y1, int x2, int y2) {
    _x1 = x1;
    _y1 = y1;
    _x2 = x2;
    _y2 = y2;
}

// Quoted texts go through the reader's escapes, so a quotation mark or backslash in them survives the round trip.
void TextureDescription::write(std::ostream& out) const {
    out << "Texture \"" << _name.escaped().getText() << "\"" << std::endl;
    out << "{" << std::endl;
    out << " Comment \"" << _comment.escaped().getText() << "\"" << std::endl;
    out << " Source \"" << _source.escaped().getText() << "\"" << std::endl;
    out << " Crop " << _x1 << " " << _y1 << " " << _x2 << " " << _y2 << std::endl;
    out << "}" << std::endl;
}

} // namespace wv
} // namespace kw
