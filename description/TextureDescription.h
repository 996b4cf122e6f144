// One user picture: its source JPEG file, the crop rectangle in source pixels and a comment; writes itself back as
// a texture block of the configuration language.
#pragma once

#include "foundation/String.h"

#include <cstdint>
#include <ostream>

namespace kw {
namespace wv {

// The side in pixels of every material picture: the library keeps its pictures at this size, and a picture of
// another size is fitted into the square when it is loaded.
constexpr int TextureSide = 256;

class TextureDescription {
public:
    TextureDescription();

    const String& getName() const { return _name; }
    void setName(const String& name) { _name = name; }
    const String& getComment() const { return _comment; }
    void setComment(const String& comment) { _comment = comment; }
    const String& getSource() const { return _source; }
    void setSource(const String& source) { _source = source; }

    int getX1() const { return _x1; }
    int getY1() const { return _y1; }
    int getX2() const { return _x2; }
    int getY2() const { return _y2; }
    void setCrop(int x1, int y1, int x2, int y2);

    void write(std::ostream& out) const;

private:
    String _name;
    String _comment;
    String _source;
    int32_t _x1;
    int32_t _y1;
    int32_t _x2;
    int32_t _y2;
};

} // namespace wv
} // namespace kw
