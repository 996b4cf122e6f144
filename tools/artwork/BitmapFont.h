// A small 5 x 7 pixel font for text in generated pictures (the help banner, the placeholder photos). Glyph
// pixels become supersampled blocks, so the text stays crisp at any scale.
#pragma once

#include "tools/artwork/Raster.h"

#include <string>

namespace kw {
namespace wv {
namespace tools {

class BitmapFont {
public:
    static const int GlyphWidth = 5;
    static const int GlyphHeight = 7;
    static const int Advance = 6;  // glyph plus one column of space

    // Width and height in pixels of text drawn with the given cell size.
    static float measure(const std::string& text, float cellWidth);
    // Draws text with its top left corner at (x, y); each font pixel becomes a cellWidth x cellHeight block.
    static void draw(Raster& r, const std::string& text, float x, float y, float cellWidth, float cellHeight,
                     const Rgba& colour);
    // The largest text that fits the rectangle (cells at most 1.6 times as tall as wide), centred in it,
    // with a dark outline so it reads on any background.
    static void drawFitted(Raster& r, const std::string& text, float x0, float y0, float x1, float y1,
                           const Rgba& colour, const Rgba& outline);

    // Row bits of a glyph, top row first, bit 4 the leftmost pixel; unknown characters give a box.
    static const unsigned char* glyph(char c);
};

} // namespace tools
} // namespace wv
} // namespace kw
