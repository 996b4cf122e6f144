// An RGBA picture in floating point for drawing artwork: shapes are filled by supersampling a coverage test, so
// every edge comes out anti-aliased at any size.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kw {
namespace wv {
namespace tools {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
    Rgba() = default;
    Rgba(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static Rgba bytes(int r, int g, int b, int a = 255) { return Rgba(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
    Rgba scaled(float f) const { return Rgba(r * f, g * f, b * f, a); }
    Rgba mixed(const Rgba& o, float t) const;
};

class Raster {
public:
    using Inside = std::function<bool(float x, float y)>;
    using Paint = std::function<Rgba(float x, float y)>;

    Raster(int width, int height, Rgba background = Rgba(0, 0, 0, 0));

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    Rgba& at(int x, int y) { return _pixels[y * _width + x]; }
    const Rgba& at(int x, int y) const { return _pixels[y * _width + x]; }

    // Composites paint(x, y) over every pixel in proportion to the share of its sample points that lie inside.
    // Coordinates are continuous: pixel (i, j) covers [i, i+1) x [j, j+1), y grows downwards.
    void fill(const Inside& inside, const Paint& paint, int samples = 6);
    void fill(const Inside& inside, const Rgba& colour, int samples = 6);

    void fillCircle(float cx, float cy, float radius, const Rgba& colour);
    void fillRect(float x0, float y0, float x1, float y1, const Rgba& colour);
    // A convex or concave polygon, even-odd rule.
    void fillPolygon(const std::vector<float>& xy, const Rgba& colour);
    void strokeLine(float x0, float y0, float x1, float y1, float width, const Rgba& colour);

    // 8-bit RGB(A) rows, top row first.
    std::vector<uint8_t> toRgb() const;
    std::vector<uint8_t> toRgba() const;
    // Scales down by box filtering whole blocks of factor x factor pixels.
    Raster reduced(int factor) const;

    static bool insidePolygon(const std::vector<float>& xy, float x, float y);

private:
    int _width;
    int _height;
    std::vector<Rgba> _pixels;
};

} // namespace tools
} // namespace wv
} // namespace kw
