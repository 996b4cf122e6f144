// Supersampled shape filling and "over" compositing for the generated artwork.
#include "tools/artwork/Raster.h"

#include <algorithm>
#include <cmath>

namespace kw {
namespace wv {
namespace tools {

namespace {

uint8_t toByte(float v) {
    // Paint may overshoot the range, and converting such a value to a byte unclamped would be
    // undefined or wrap round. 0.5 becomes 128.
    float c = std::min(1.0f, std::max(0.0f, v));
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}

float distanceToSegment(float px, float py, float x0, float y0, float x1, float y1) {
    float dx = x1 - x0, dy = y1 - y0;
    float len2 = dx * dx + dy * dy;
    // t is the place of the nearest point along the line. Clamping it to the ends gives strokes
    // round caps, and a segment of zero length uses its start point, so it draws a dot.
    float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0.0f;
    t = std::min(1.0f, std::max(0.0f, t));
    float qx = x0 + t * dx - px, qy = y0 + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

} // namespace

Rgba Rgba::mixed(const Rgba& o, float t) const {
    // Alpha is mixed as well, and t is not limited: values outside 0 to 1 extrapolate.
    return Rgba(r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t);
}

Raster::Raster(int width, int height, Rgba background)
    : _width(width), _height(height), _pixels(static_cast<size_t>(width) * height, background) {}

void Raster::fill(const Inside& inside, const Paint& paint, int samples) {
    for (int j = 0; j < _height; ++j) {
        for (int i = 0; i < _width; ++i) {
            int hits = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // Samples sit in the middle of their sub-cells: with 6 a side, at 1/12, 3/12
                    // and so on to 11/12 of the pixel.
                    if (inside(i + (sx + 0.5f) / samples, j + (sy + 0.5f) / samples)) {
                        ++hits;
                    }
                }
            }
            if (hits == 0) {
                continue;
            }
            // Paint is asked once per touched pixel, at its centre. On an edge that centre can lie
            // outside the shape, so a paint function must cope with points slightly beyond it.
            Rgba src = paint(i + 0.5f, j + 0.5f);
            // Coverage scales the paint's own alpha: 18 of 36 hits with alpha 0.35 give 0.175.
            float alpha = src.a * hits / float(samples * samples);
            Rgba& dst = at(i, j);
            float outA = alpha + dst.a * (1.0f - alpha);
            // Both layers are fully transparent here, and the blend would divide by zero.
            if (outA <= 0.0f) {
                continue;
            }
            // Stored colours are not premultiplied, so each is weighted by its alpha and the sum
            // divided by the new one. Half coverage over an empty pixel keeps the full colour at
            // alpha 0.5, without a dark fringe.
            auto blend = [&](float s, float d) { return (s * alpha + d * dst.a * (1.0f - alpha)) / outA; };
            dst = Rgba(blend(src.r, dst.r), blend(src.g, dst.g), blend(src.b, dst.b), outA);
        }
    }
}

void Raster::fill(const Inside& inside, const Rgba& colour, int samples) {
    fill(inside, [colour](float, float) { return colour; }, samples);
}

void Raster::fillCircle(float cx, float cy, float radius, const Rgba& colour) {
    float r2 = radius * radius;
    fill([=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2; }, colour);
}

void Raster::fillRect(float x0, float y0, float x1, float y1, const Rgba& colour) {
    // Right and bottom edges are excluded, so rectangles that share an edge never both claim a
    // sample.
    fill([=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, colour);
}

void Raster::fillPolygon(const std::vector<float>& xy, const Rgba& colour) {
    // The outline can be captured by reference because fill finishes before this returns.
    fill([&xy](float x, float y) { return insidePolygon(xy, x, y); }, colour);
}

void Raster::strokeLine(float x0, float y0, float x1, float y1, float width, const Rgba& colour) {
    float half = width * 0.5f;
    fill([=](float x, float y) { return distanceToSegment(x, y, x0, y0, x1, y1) <= half; }, colour);
}

bool Raster::insidePolygon(const std::vector<float>& xy, float x, float y) {
    bool in = false;
    size_t n = xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        // Counts crossings to the right of the point. The one-sided comparison counts a shared
        // vertex once and skips horizontal edges, so yj - yi is not zero in the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
            in = !in;
        }
    }
    return in;
}

// Alpha is dropped without blending, so a transparent pixel yields its stored colour. Pictures
// meant for this start from an opaque background.
std::vector<uint8_t> Raster::toRgb() const {
    std::vector<uint8_t> out;
    out.reserve(_pixels.size() * 3);
    for (const Rgba& p : _pixels) {
        out.push_back(toByte(p.r));
        out.push_back(toByte(p.g));
        out.push_back(toByte(p.b));
    }
    return out;
}

std::vector<uint8_t> Raster::toRgba() const {
    std::vector<uint8_t> out;
    out.reserve(_pixels.size() * 4);
    for (const Rgba& p : _pixels) {
        out.push_back(toByte(p.r));
        out.push_back(toByte(p.g));
        out.push_back(toByte(p.b));
        out.push_back(toByte(p.a));
    }
    return out;
}

Raster Raster::reduced(int factor) const {
    // Integer division drops the remainder: 50 columns by 4 give 12, and the last two are not
    // read. factor must not be 0.
    Raster out(_width / factor, _height / factor);
    for (int j = 0; j < out._height; ++j) {
        for (int i = 0; i < out._width; ++i) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int y = 0; y < factor; ++y) {
                for (int x = 0; x < factor; ++x) {
                    const Rgba& p = at(i * factor + x, j * factor + y);
                    // Weighting by alpha keeps transparent pixels from tinting the result: one
                    // opaque pixel in a 2 x 2 block gives its own colour at alpha 0.25.
                    r += p.r * p.a;
                    g += p.g * p.a;
                    b += p.b * p.a;
                    a += p.a;
                }
            }
            out.at(i, j) = a > 0 ? Rgba(r / a, g / a, b / a, a / (factor * factor)) : Rgba();
        }
    }
    return out;
}

} // namespace tools
} // namespace wv
} // namespace kw
