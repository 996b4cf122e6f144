// Button faces share one light direction (top left) and one blue; hover brightens, pressed darkens and sinks the
// arrow by a pixel, so the three states read as one button.
#include "tools/artwork/Artwork.h"

#include "tools/artwork/BitmapFile.h"

#include <cmath>

namespace kw {
namespace wv {
namespace tools {

namespace {

// In 96-DPI units, so each use multiplies it by the scale. The rim is drawn at 14.4 and the mask
// cut at 14.3, both inside the half size of 15.
const float ButtonRadius = 14.0f;
const Rgba DialogGrey = Rgba::bytes(200, 200, 200);

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Light falling from the top left on a dome of the given radius: 0 in shadow, 1 in full light.
float domeLight(float x, float y, float cx, float cy, float radius) {
    // The offset from the centre over the radius gives the surface normal's x and y, and nz
    // completes it to unit length. Beyond the radius nz2 goes negative, so nz is held at 0 to keep
    // sqrt from returning NaN.
    float nx = (x - cx) / radius, ny = (y - cy) / radius;
    float nz2 = 1.0f - nx * nx - ny * ny;
    float nz = nz2 > 0 ? std::sqrt(nz2) : 0.0f;
    // The light vector is almost of unit length (squares sum to 0.995), so the dot product needs
    // no normalising. y grows downwards, hence the negative ly for light from above. The middle of
    // the dome gets 0.70.
    const float lx = -0.45f, ly = -0.55f, lz = 0.70f;
    return clamp01(nx * lx + ny * ly + nz * lz);
}

// Returns x, y pairs for Raster::fillPolygon. Only the shape is scaled here; centre, dx and dy are
// already in pixels. Pointing left negates x alone, so with centre 15 and scale 1 the tip lies at
// 24 or at 6. The even-odd fill doesn't mind the reversed winding.
std::vector<float> arrowOutline(bool pointsRight, float centre, float dx, float dy, float scale) {
    // Right-pointing arrow around the origin: shaft then head.
    const float pts[] = {-8, -3, 0, -3, 0, -8, 9, 0, 0, 8, 0, 3, -8, 3};
    std::vector<float> xy;
    for (int i = 0; i < 7; ++i) {
        float x = pts[2 * i] * scale, y = pts[2 * i + 1] * scale;
        xy.push_back(centre + (pointsRight ? x : -x) + dx);
        xy.push_back(centre + y + dy);
    }
    return xy;
}

std::vector<bool> discMask(int size, float radius) {
    std::vector<bool> mask(static_cast<size_t>(size) * size);
    float c = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // A mask has one bit per pixel, so the pixel's centre decides. For size 30 and radius
            // 14.3, column 0 in the middle rows is 14.5 from the centre and stays out, while
            // column 1 at 13.5 is in.
            float dx = x + 0.5f - c, dy = y + 0.5f - c;
            mask[y * size + x] = dx * dx + dy * dy <= radius * radius;
        }
    return mask;
}


} // namespace

Raster Artwork::arrowButton(bool pointsRight, ButtonLook look, float s) {
    // Rounded to whole pixels: at scale 1.25, 37.5 becomes 38 and the centre 19, not 18.75.
    // buttonMask uses the same size, so face and mask stay aligned.
    const int size = buttonSize(s);
    Raster r(size, size, DialogGrey);
    Rgba base = Rgba::bytes(40, 110, 200);
    Rgba lit = Rgba::bytes(140, 200, 255);
    if (look == Hover) {
        base = Rgba::bytes(60, 140, 235);
        lit = Rgba::bytes(190, 230, 255);
    } else if (look == Pressed) {
        base = Rgba::bytes(25, 75, 150);
        lit = Rgba::bytes(90, 150, 220);
    }
    // The shapes are in 96-DPI units times the scale; the pixel sizes keep their halves so that the centre stays
    // where the mask's is.
    const float c = size * 0.5f;
    // Dark rim, then the lit dome inside it.
    r.fillCircle(c, c, (ButtonRadius + 0.4f) * s, Rgba::bytes(20, 40, 80));
    // Leaves 1.5 units of rim visible. The shading radius of 13.0 is slightly larger than the
    // dome, so the light doesn't reach its grazing edge too early.
    const float dome = 12.9f * s;
    r.fill([=](float x, float y) { return (x - c) * (x - c) + (y - c) * (y - c) <= dome * dome; },
           [=](float x, float y) {
               float light = domeLight(x, y, c, c, 13.0f * s);
               // Full light 1 drops to 0.4 and shadow 0 rises to 1, which turns the gradient round
               // and narrows its range.
               if (look == Pressed) light = 1.0f - light * 0.6f;  // sunken: lit from below
               return base.mixed(lit, light);
           });
    // The shadow goes down first, 0.8 units further right and down, so the arrow covers all but
    // its edge. Pressed at scale 1.5, the arrow moves by 1.5 pixels and the shadow by 2.7.
    float sink = look == Pressed ? s : 0.0f;
    r.fillPolygon(arrowOutline(pointsRight, c, sink + 0.8f * s, sink + 0.8f * s, s), Rgba(0, 0, 0, 0.35f));
    Rgba arrow = look == Hover ? Rgba::bytes(255, 245, 170) : Rgba::bytes(250, 250, 250);
    r.fillPolygon(arrowOutline(pointsRight, c, sink, sink, s), arrow);
    return r;
}

std::vector<bool> Artwork::buttonMask(float s) { return discMask(buttonSize(s), (ButtonRadius + 0.3f) * s); }

// Smaller than the dark rim of handleGreys (7.9), so the mask's edge falls on the rim.
std::vector<bool> Artwork::handleMask(float s) { return discMask(handleSize(s), 7.6f * s); }

std::vector<uint8_t> Artwork::handleGreys(float s) {
    const int size = handleSize(s);
    Raster r(size, size, DialogGrey);
    float c = size * 0.5f;
    r.fillCircle(c, c, 7.9f * s, Rgba::bytes(50, 50, 50));
    const float ball = 7.0f * s;
    r.fill([=](float x, float y) { return (x - c) * (x - c) + (y - c) * (y - c) <= ball * ball; },
           [=](float x, float y) {
               float d = domeLight(x, y, c, c, 7.1f * s);
               // The high power keeps the shine to a small spot: light 0.70 at the centre adds
               // almost nothing, light 1 adds 0.3. The sum can then reach 1.13, which toRgb clamps
               // to white.
               float highlight = std::pow(d, 12.0f);
               float v = 0.28f + 0.55f * d + 0.3f * highlight;
               return Rgba(v, v, v);
           });
    std::vector<uint8_t> rgb = r.toRgb(), greys;
    // Background, rim and ball all have equal red, green and blue, so the red byte alone is the
    // grey level. A coloured shape here would lose its hue.
    for (size_t i = 0; i < rgb.size(); i += 3) greys.push_back(rgb[i]);
    return greys;
}

Raster Artwork::icon(int size) {
    Raster r(size, size);
    // The figure is laid out on a 48-unit grid; at 16 pixels s is a third. Later shapes cover
    // earlier ones, so limbs come first and the frame hides their inner ends.
    float s = size / 48.0f;
    Rgba ink = Rgba::bytes(40, 30, 20);
    Rgba skin = Rgba::bytes(255, 200, 150);
    Rgba gold = Rgba::bytes(235, 170, 40);
    bool tiny = size <= 16;  // too small for outlines: plain strokes read better
    auto limb = [&](float x0, float y0, float x1, float y1) {
        if (tiny) {
            r.strokeLine(x0 * s, y0 * s, x1 * s, y1 * s, 2.0f, Rgba::bytes(200, 120, 80));
            return;
        }
        // The skin stroke is 1.6 pixels narrower than the ink stroke at any size, which leaves an
        // outline of 0.8 pixels on each side.
        r.strokeLine(x0 * s, y0 * s, x1 * s, y1 * s, 5.5f * s + 1.0f, ink);
        r.strokeLine(x0 * s, y0 * s, x1 * s, y1 * s, 5.5f * s - 0.6f, skin);
    };
    limb(14, 20, 5, 9);
    limb(34, 20, 43, 9);
    limb(19, 36, 14, 45);
    limb(29, 36, 34, 45);
    // Head.
    r.fillCircle(24 * s, 8.5f * s, 7.0f * s + 0.5f, ink);
    r.fillCircle(24 * s, 8.5f * s, 7.0f * s - 0.4f, skin);
    if (size >= 32) {
        r.fillCircle(21.5f * s, 7.5f * s, 1.1f * s, ink);
        r.fillCircle(26.5f * s, 7.5f * s, 1.1f * s, ink);
        // The smile is the lower half of a ring. Like the eyes it is left out at 16 pixels, where
        // an eye's radius would be about 0.37 pixels.
        r.fill([=](float x, float y) {
                   float dx = x - 24 * s, dy = y - 9.5f * s;
                   float d = std::sqrt(dx * dx + dy * dy);
                   return dy > 0 && d > 2.4f * s && d < 3.6f * s;
               },
               ink);
    }
    // The frame: gold border round a little landscape photo.
    r.fillRect(11 * s - 0.5f, 15 * s - 0.5f, 37 * s + 0.5f, 38 * s + 0.5f, ink);
    r.fill([=](float x, float y) { return x >= 11 * s && x < 37 * s && y >= 15 * s && y < 38 * s; },
           [=](float x, float y) { return gold.mixed(Rgba::bytes(255, 230, 140), clamp01(1.0f - (x + y) / (50 * s))); });
    float px0 = 15 * s, py0 = 19 * s, px1 = 33 * s, py1 = 34 * s;
    r.fill([=](float x, float y) { return x >= px0 && x < px1 && y >= py0 && y < py1; },
           [=](float, float y) { return Rgba::bytes(90, 170, 240).mixed(Rgba::bytes(200, 235, 255), (y - py0) / (py1 - py0)); });
    r.fill([=](float x, float y) {
               // The cosine runs over slightly more than half a turn, so the hill falls from 8.2
               // units high at the left edge to about 1 at the right, leaving sky for the sun.
               float hill = py1 - (4.5f * s) * (1.0f + std::cos((x - px0) / (px1 - px0) * 3.3f)) * 0.8f - 1.0f * s;
               return x >= px0 && x < px1 && y >= hill && y < py1;
           },
           Rgba::bytes(70, 170, 70));
    r.fillCircle(28.5f * s, 23.5f * s, 2.6f * s, Rgba::bytes(255, 225, 60));
    return r;
}

bool Artwork::writeAll(const std::string& dir) {
    bool ok = true;
    std::vector<uint8_t> greyPalette;
    for (int v = 0; v < 256; ++v) {
        // Entry v is the grey v, so the bytes from handleGreys serve directly as palette indices.
        greyPalette.insert(greyPalette.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
    }
    const float scales[] = {1.0f, 1.25f, 1.5f, 1.75f, 2.0f};
    for (int k = 0; k < 5; ++k) {
        const float s = scales[k];
        // The scale's position in the list picks the thousands: id 146 gives bitmap146 at 100 %
        // and bitmap2146 at 150 %. Reordering the scales would rename the files.
        auto path = [&](int id) { return dir + "/bitmap" + std::to_string(k * 1000 + id) + ".bmp"; };
        const int n = buttonSize(s), h = handleSize(s);
        // The write stands before && ok, so after one failure the remaining files are still
        // written and the result stays false.
        ok = BitmapFile::writeMonochrome(path(146), n, n, buttonMask(s)) && ok;
        ok = BitmapFile::writeMonochrome(path(156), n, n, buttonMask(s)) && ok;
        const ButtonLook looks[] = {Normal, Hover, Pressed};
        // The order of looks fixes the ids: 147 to 149 are the left arrow's normal, hover and
        // pressed faces, 157 to 159 the right arrow's.
        for (int i = 0; i < 3; ++i) {
            ok = BitmapFile::writeTrueColour(path(147 + i), n, n, arrowButton(false, looks[i], s).toRgb()) && ok;
            ok = BitmapFile::writeTrueColour(path(157 + i), n, n, arrowButton(true, looks[i], s).toRgb()) && ok;
        }
        ok = BitmapFile::writeMonochrome(path(150), h, h, handleMask(s)) && ok;
        ok = BitmapFile::writePaletted(path(151), h, h, handleGreys(s), greyPalette) && ok;
    }
    std::vector<IconImage> images;
    for (int size : {48, 32, 16}) {
        images.push_back(IconImage{size, icon(size).toRgba()});
    }
    ok = BitmapFile::writeIcon(dir + "/Zintaro.ico", images) && ok;
    return ok;
}

} // namespace tools
} // namespace wv
} // namespace kw
