// The shapes the figures are made of: ellipsoids, upright tubes, a moulded frame border swept round a rectangle
// and flat panels. Each appends vertices with texture coordinates and outward-facing triangles to one mesh.
#pragma once

#include "tools/content/FigureModel.h"

namespace kw {
namespace wv {
namespace tools {

struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct TubeRing {
    float y;
    float radius;
};

struct FrameProfile {
    float border;    // width of the border bar
    float zBack;     // back face
    float zLip;      // front edges of the bar
    float zCrown;    // highest point of the moulding
    int mouldingSteps;
};

class MeshBuilder {
public:
    // An ellipsoid from the top (theta 0) down to thetaMax (pi closes it); u runs round with the front (+z) at
    // the middle of the rectangle, v from the top (v1) down.
    static void ellipsoid(ModelMesh& mesh, const Vector3f& centre, const Vector3f& radii, int rings, int segments,
                          const UvRect& uv, float thetaMax = 3.14159265f);
    // An upright tube through the rings (top first), closed by flat caps where asked.
    static void tube(ModelMesh& mesh, float x, float z, const std::vector<TubeRing>& rings, int segments,
                     const UvRect& uv, bool capTop, bool capBottom);
    // A border round the opening [x0, x1] x [y0, y1]; stations per edge set how smoothly it can bend.
    static void frameBorder(ModelMesh& mesh, float x0, float y0, float x1, float y1, const FrameProfile& profile,
                            int stationsX, int stationsY);
    // A flat grid in the plane z, facing +z (front) or -z; the picture fills the texture rectangle upright.
    static void panel(ModelMesh& mesh, float x0, float y0, float x1, float y1, float z, int nx, int ny,
                      bool front, const UvRect& uv);
};

} // namespace tools
} // namespace wv
} // namespace kw
