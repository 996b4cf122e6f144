#include "scene/HelpBanner.h"

#include "foundation/GL.h"

#include <cstring>

namespace kw::wv {

namespace {

// Rectangles of the 256 × 256 banner picture in pixels (y downwards) and each piece's place after the first.
struct Piece {
    float dx, x0, y0, x1, y1;
};
const Piece pieces[] = {{0.0f, 2, 7, 220, 24}, {4.0f, 1, 32, 250, 72}, {8.0f, 0, 80, 254, 97}};
constexpr int PieceCount = sizeof pieces / sizeof pieces[0];

} // namespace

// The pieces' corners as glBegin(GL_QUADS) took them one call at a time, here in one array and one call: texture
// coordinates and position per corner.
void HelpBanner::draw(unsigned textureId, float dt) {
    _scroll -= dt * 0.5f;
    float corners[4 * PieceCount][5];
    float(*corner)[5] = corners;
    for (const Piece& p : pieces) {
        const float cx = _scroll + p.dx, cy = -1.4f, z = -10.0f;
        const float hw = (p.x1 - p.x0) * 0.005f * 0.5f, hh = (p.y1 - p.y0) * 0.005f * 0.5f;
        // The picture's rows run downwards, the texture's t upwards.
        const float u0 = p.x0 / 256.0f, u1 = p.x1 / 256.0f, v0 = (256.0f - p.y0) / 256.0f,
                    v1 = (256.0f - p.y1) / 256.0f;
        const float quad[4][5] = {{u0, v1, cx - hw, cy - hh, z},
                                  {u1, v1, cx + hw, cy - hh, z},
                                  {u1, v0, cx + hw, cy + hh, z},
                                  {u0, v0, cx - hw, cy + hh, z}};
        std::memcpy(corner, quad, sizeof quad);
        corner += 4;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glInterleavedArrays(GL_T2F_V3F, 0, corners);
    glDrawArrays(GL_QUADS, 0, 4 * PieceCount);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    if (_scroll < -12.0f) _scroll = 4.0f;
}

} // namespace kw::wv
