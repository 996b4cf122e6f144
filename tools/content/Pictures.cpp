// Textures stay light: the renderer multiplies them by the material colour and the lighting, so any dark
// value here only darkens the part.
#include "tools/content/Pictures.h"

#include "tools/artwork/BitmapFont.h"

#include "image/Image.h"
#include "image/JPEG.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kw {
namespace wv {
namespace tools {

namespace {

const float Pi = 3.14159265f;

// Repeatable value noise in [0, 1) for fabric and grain.
float hashNoise(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65536.0f;
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

Rgba grey(float v) { return Rgba(v, v, v); }

// A texture position (u, v) in pixel coordinates of the picture (v = 1 is the top row).
float px(float u) { return u * Pictures::Size; }
float py(float v) { return (1.0f - v) * Pictures::Size; }

void ellipse(Raster& r, float cx, float cy, float rx, float ry, const Rgba& c) {
    r.fill([=](float x, float y) { return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1; },
           c, 6);
}

// An arc of an ellipse between two angles (0 = right, clockwise in picture coordinates), as a thick stroke.
void arc(Raster& r, float cx, float cy, float rx, float ry, float a0, float a1, float width, const Rgba& c) {
    r.fill(
        [=](float x, float y) {
            float dx = (x - cx) / rx, dy = (y - cy) / ry;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = std::atan2(dy, dx);
            float scale = std::sqrt((dx * rx) * (dx * rx) + (dy * ry) * (dy * ry)) / std::max(d, 1e-6f);
            return a >= a0 && a <= a1 && std::fabs(d - 1.0f) * scale <= width * 0.5f;
        },
        c, 6);
}

} // namespace

Raster Pictures::head(bool moustache) {
    Raster r(Size, Size, grey(0.97f));
    // Faint mottling keeps large skin areas from looking like plastic.
    r.fill([](float, float) { return true; },
           [](float x, float y) { return grey(0.93f + 0.05f * hashNoise(int(x) / 3, int(y) / 3)); }, 1);
    // The head is a sphere: one unit of height spans twice the texels of a unit of width, so round features are
    // drawn twice as tall as wide.
    Rgba ink = grey(0.12f);
    float eyeY = py(0.56f);
    for (float side : {-1.0f, 1.0f}) {
        float ex = px(0.5f + side * 0.055f);
        ellipse(r, ex, eyeY, 6.5f, 15.0f, ink);
        ellipse(r, ex + 1.5f, eyeY - 5.0f, 2.0f, 4.5f, grey(0.97f));  // highlight
        ellipse(r, px(0.5f + side * 0.085f), py(0.44f), 9.0f, 12.0f, Rgba(1.0f, 0.72f, 0.72f));  // cheek
        arc(r, ex, eyeY - 14.0f, 7.0f, 9.0f, -Pi * 0.85f, -Pi * 0.15f, 3.0f, ink);  // eyebrow
    }
    arc(r, px(0.5f), py(0.47f), 16.0f, 20.0f, Pi * 0.15f, Pi * 0.85f, 4.0f, ink);  // smile
    ellipse(r, px(0.5f), py(0.50f), 4.0f, 6.0f, Rgba(0.95f, 0.7f, 0.6f));       // nose
    if (moustache) {
        for (float side : {-1.0f, 1.0f}) {
            arc(r, px(0.5f + side * 0.028f), py(0.455f), 9.0f, 7.0f, -Pi * 0.95f, -Pi * 0.05f, 4.0f, grey(0.25f));
        }
    }
    return r;
}

Raster Pictures::cloth(float stripeContrast) {
    Raster r(Size, Size);
    r.fill([](float, float) { return true; },
           [=](float x, float y) {
               float weave = 0.5f * (hashNoise(int(x), int(y) / 2) + hashNoise(int(x) / 2, int(y)));
               float stripe = 0.5f + 0.5f * std::sin(x * 2 * Pi / 32.0f);
               return grey(0.9f + 0.08f * weave - stripeContrast * stripe);
           },
           1);
    return r;
}

Raster Pictures::frame(bool ornate) {
    Raster r(Size, Size);
    // v bands: 0-0.1 inner face, 0.1-0.9 moulding, 0.9-0.95 outer face, 0.95-1 back.
    r.fill([](float, float) { return true; },
           [=](float x, float y) {
               float v = 1.0f - y / Size;
               float grain = 0.04f * std::sin(y * 0.9f + 6.0f * hashNoise(int(x) / 16, int(y) / 4)) +
                             0.03f * hashNoise(int(x), int(y));
               float value = 0.92f + grain;
               if (v > 0.1f && v < 0.9f) {
                   float m = (v - 0.1f) / 0.8f;
                   // Two grooves a quarter in from each edge of the moulding.
                   float groove = std::exp(-std::pow((m - 0.22f) / 0.035f, 2.0f)) +
                                  std::exp(-std::pow((m - 0.78f) / 0.035f, 2.0f));
                   value -= 0.35f * groove;
                   if (ornate && std::fabs(m - 0.5f) < 0.14f) {
                       float bx = std::fmod(x, 6.0f) - 3.0f, by = (m - 0.5f) / 0.14f * 3.0f;
                       float bead = clamp01(1.0f - (bx * bx + by * by) / 9.0f);
                       value = 0.55f + 0.45f * std::sqrt(bead) + grain;
                   }
               } else if (v >= 0.95f) {
                   value = 0.75f + grain;
               }
               return grey(clamp01(value));
           },
           1);
    return r;
}

Raster Pictures::placeholder(bool gold) {
    Raster r(Size, Size);
    Rgba top = gold ? Rgba::bytes(60, 20, 80) : Rgba::bytes(70, 160, 240);
    Rgba bottom = gold ? Rgba::bytes(150, 60, 120) : Rgba::bytes(200, 235, 255);
    r.fill([](float, float) { return true; }, [=](float, float y) { return top.mixed(bottom, y / Size); }, 1);
    if (gold) {
        for (int i = 0; i < 40; ++i) {
            float sx = 8 + hashNoise(i, 1) * 240, sy = 8 + hashNoise(i, 2) * 150, s = 1.0f + 2.0f * hashNoise(i, 3);
            r.fillCircle(sx, sy, s, Rgba::bytes(255, 230, 150));
        }
        r.fillCircle(196, 58, 26, Rgba::bytes(255, 240, 200));
        r.fillCircle(207, 50, 22, top.mixed(bottom, 50.0f / Size));  // a crescent moon
    } else {
        r.fillCircle(200, 56, 30, Rgba::bytes(255, 220, 60));
        for (int i = 0; i < 12; ++i) {
            float a = i * Pi / 6;
            r.strokeLine(200 + 38 * std::cos(a), 56 + 38 * std::sin(a), 200 + 50 * std::cos(a), 56 + 50 * std::sin(a),
                         5, Rgba::bytes(255, 220, 60));
        }
    }
    Rgba hill1 = gold ? Rgba::bytes(40, 30, 60) : Rgba::bytes(80, 180, 80);
    Rgba hill2 = gold ? Rgba::bytes(25, 15, 40) : Rgba::bytes(50, 140, 60);
    r.fill([](float x, float y) { return y > 190 - 30 * std::sin(x / 256 * Pi * 1.2f + 0.3f); }, hill1);
    r.fill([](float x, float y) { return y > 215 - 25 * std::sin(x / 256 * Pi * 1.5f + 2.0f); }, hill2);
    Rgba text = gold ? Rgba::bytes(255, 215, 90) : Rgba::bytes(255, 255, 255);
    Rgba outline = gold ? Rgba::bytes(40, 10, 40) : Rgba::bytes(30, 70, 140);
    BitmapFont::drawFitted(r, "YOUR PHOTO", 20, 92, 236, 128, text, outline);
    BitmapFont::drawFitted(r, "HERE", 60, 132, 196, 168, text, outline);
    return r;
}

Raster Pictures::helpBanner() {
    return helpBanner("Press any key to exit", "F1 hides this help", "C: configure   E: email");
}

Raster Pictures::helpBanner(const char* first, const char* second, const char* third) {
    Raster r(Size, Size, Rgba::bytes(10, 16, 40));
    struct Line { float x0, y0, x1, y1; const char* text; };
    // The rectangles the screensaver cuts its three banner pieces from.
    const Line lines[] = {{2, 7, 220, 24, first}, {1, 32, 250, 72, second}, {0, 80, 254, 97, third}};
    for (const Line& l : lines) {
        r.fillRect(l.x0, l.y0, l.x1, l.y1, Rgba::bytes(235, 170, 40));
        r.fillRect(l.x0 + 1, l.y0 + 1, l.x1 - 1, l.y1 - 1, Rgba::bytes(25, 45, 110));
        BitmapFont::drawFitted(r, l.text, l.x0 + 1, l.y0 + 1, l.x1 - 1, l.y1 - 1, Rgba::bytes(255, 250, 225),
                               Rgba::bytes(5, 10, 30));
    }
    return r;
}

Image* Pictures::toImage(const Raster& r) {
    Image* image = new Image(r.getWidth(), r.getHeight());
    std::vector<uint8_t> rgba = r.toRgba();
    unsigned char* pixels = image->getPixels();
    for (size_t i = 0; i < rgba.size(); ++i) {
        pixels[i] = (i % 4 == 3) ? 255 : rgba[i];
    }
    return image;
}

bool Pictures::saveJpeg(const Raster& r, const std::string& path, int quality) {
    Image* image = toImage(r);
    bool ok = JPEG::save(*image, path.c_str(), quality);
    delete image;
    return ok;
}

} // namespace tools
} // namespace wv
} // namespace kw
