#include "scene/HelpBanner.h"

#include "foundation/GL.h"

namespace kw::wv {

namespace {

// Rectangles of the 256 × 256 banner picture in pixels (y downwards) and each piece's place after the first.
struct Piece {
    float dx, x0, y0, x1, y1;
};
const Piece pieces[] = {{0.0f, 2, 7, 220, 24}, {4.0f, 1, 32, 250, 72}, {8.0f, 0, 80, 254, 97}};

} // namespace

void HelpBanner::draw(unsigned textureId, float dt) {
    _scroll -= dt * 0.5f;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    for (const Piece& p : pieces) {
        const float cx = _scroll + p.dx, cy = -1.4f, z = -10.0f;
        const float hw = (p.x1 - p.x0) * 0.005f * 0.5f, hh = (p.y1 - p.y0) * 0.005f * 0.5f;
        // The picture's rows run downwards, the texture's t upwards.
        const float u0 = p.x0 / 256.0f, u1 = p.x1 / 256.0f, v0 = (256.0f - p.y0) / 256.0f,
                    v1 = (256.0f - p.y1) / 256.0f;
        glTexCoord2f(u0, v1);
        glVertex3f(cx - hw, cy - hh, z);
        glTexCoord2f(u1, v1);
        glVertex3f(cx + hw, cy - hh, z);
        glTexCoord2f(u1, v0);
        glVertex3f(cx + hw, cy + hh, z);
        glTexCoord2f(u0, v0);
        glVertex3f(cx - hw, cy + hh, z);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    if (_scroll < -12.0f) _scroll = 4.0f;
}

} // namespace kw::wv
