// Vertices at hard edges are duplicated so that the renderer's averaged normals keep those edges crisp.
#include "tools/content/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace kw {
namespace wv {
namespace tools {

namespace {

const float Pi = 3.14159265f;

Vector3f normalized(Vector3f v) {
    v.normalize();
    return v;
}

// A corner's offset is (±1, ±1), longer than a unit, so that both adjoining bars keep their full
// width there.
struct Station {
    float x, y;    // point on the opening's edge
    float ox, oy;  // outward offset per unit of border width (mitred at corners)
    float u;
};

// Each edge contributes its starting corner and the points before the next corner, so no corner is
// doubled along the way. With the closing station that makes 2 * (nx + ny) + 1; nx = ny = 2 gives
// 9.
std::vector<Station> stationsAround(float x0, float y0, float x1, float y1, int nx, int ny) {
    // Counter-clockwise seen from the front, starting at the lower left corner.
    struct Corner { float x, y, ox, oy; };
    const Corner corners[] = {{x0, y0, -1, -1}, {x1, y0, 1, -1}, {x1, y1, 1, 1}, {x0, y1, -1, 1}};
    const float edgeNormal[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const int steps[4] = {nx, ny, nx, ny};
    float perimeter = 2 * (x1 - x0) + 2 * (y1 - y0), walked = 0;
    std::vector<Station> out;
    for (int e = 0; e < 4; ++e) {
        const Corner& a = corners[e];
        const Corner& b = corners[(e + 1) % 4];
        // The edges run parallel to the axes, so one of the two differences is zero and the sum is
        // the length.
        float length = std::fabs(b.x - a.x) + std::fabs(b.y - a.y);
        for (int k = 0; k < steps[e]; ++k) {
            float t = float(k) / steps[e];
            Station s;
            s.x = a.x + (b.x - a.x) * t;
            s.y = a.y + (b.y - a.y) * t;
            s.ox = k == 0 ? a.ox : edgeNormal[e][0];
            s.oy = k == 0 ? a.oy : edgeNormal[e][1];
            s.u = (walked + length * t) / perimeter;
            out.push_back(s);
        }
        walked += length;
    }
    // The first station is repeated with u = 1; without it the last segment would run from nearly
    // 1 back to 0 and squeeze the whole texture into it.
    Station last = out.front();
    last.u = 1.0f;
    out.push_back(last);
    return out;
}

} // namespace

void MeshBuilder::ellipsoid(ModelMesh& mesh, const Vector3f& c, const Vector3f& r, int rings, int segments,
                            const UvRect& uv, float thetaMax) {
    int base = mesh.getVertexCount();
    for (int i = 0; i <= rings; ++i) {
        float theta = thetaMax * i / rings;
        for (int j = 0; j <= segments; ++j) {
            // The angle starts and ends at the back (-z), so the first and last column share
            // positions but not u, and the texture seam lies behind.
            float phi = -Pi + 2 * Pi * j / segments;
            Vector3f p(c.x + r.x * std::sin(theta) * std::sin(phi), c.y + r.y * std::cos(theta),
                       c.z + r.z * std::sin(theta) * std::cos(phi));
            float u = uv.u0 + (uv.u1 - uv.u0) * j / segments;
            // Dividing by Pi instead of thetaMax keeps the texture's scale on an open dome: one
            // that stops at Pi / 2 uses just the upper half of the rectangle.
            float v = uv.v1 - (uv.v1 - uv.v0) * theta / Pi;
            mesh.addVertex(p, u, v);
        }
    }
    auto at = [&](int i, int j) { return base + i * (segments + 1) + j; };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const Vector3f& p = mesh.positions[at(i, j)];
            const Vector3f& q = mesh.positions[at(i + 1, j + 1)];
            Vector3f mid((p.x + q.x) * 0.5f - c.x, (p.y + q.y) * 0.5f - c.y, (p.z + q.z) * 0.5f - c.z);
            // This is the gradient of the ellipsoid's equation at the middle of the cell, without
            // its factor 2, since addTriangle needs only the direction.
            Vector3f outward(mid.x / (r.x * r.x), mid.y / (r.y * r.y), mid.z / (r.z * r.z));
            // The whole first row sits on the pole, so a quad here would have one triangle without
            // area.
            if (i == 0) {
                mesh.addTriangle(at(0, j), at(1, j), at(1, j + 1), outward);
            } else if (i == rings - 1 && thetaMax >= Pi - 1e-4f) {
                // The last row of a closed ellipsoid shrinks to the lower pole, so one triangle is
                // enough again. An open one still has a real rim there and takes the quad below.
                mesh.addTriangle(at(i, j), at(i + 1, j), at(i, j + 1), outward);
            } else {
                mesh.addQuad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), outward);
            }
        }
    }
}

void MeshBuilder::tube(ModelMesh& mesh, float x, float z, const std::vector<TubeRing>& rings, int segments,
                       const UvRect& uv, bool capTop, bool capBottom) {
    int base = mesh.getVertexCount();
    int n = static_cast<int>(rings.size());
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= segments; ++j) {
            float phi = -Pi + 2 * Pi * j / segments;
            Vector3f p(x + rings[i].radius * std::sin(phi), rings[i].y, z + rings[i].radius * std::cos(phi));
            // The division needs at least two rings. v advances evenly per ring whatever their
            // heights: three rings get v1, the middle and v0.
            mesh.addVertex(p, uv.u0 + (uv.u1 - uv.u0) * j / segments, uv.v1 - (uv.v1 - uv.v0) * i / (n - 1));
        }
    }
    auto at = [&](int i, int j) { return base + i * (segments + 1) + j; };
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j < segments; ++j) {
            // Half a step further on is the middle of the face; with 4 segments the first face
            // looks towards -135 degrees.
            float phi = -Pi + 2 * Pi * (j + 0.5f) / segments;
            float slope = (rings[i].radius - rings[i + 1].radius) / std::max(1e-6f, rings[i].y - rings[i + 1].y);
            Vector3f outward(std::sin(phi), slope, std::cos(phi));
            mesh.addQuad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), outward);
        }
    }
    // A fan round a new centre vertex; dir is the sign of the y axis the cap faces.
    auto cap = [&](int ring, float dir) {
        // Own vertices so that the cap's edge stays sharp.
        int centre = mesh.addVertex(Vector3f(x, rings[ring].y, z), (uv.u0 + uv.u1) * 0.5f, (uv.v0 + uv.v1) * 0.5f);
        int first = mesh.getVertexCount();
        for (int j = 0; j <= segments; ++j) {
            // The position is passed as a reference into the vector that addVertex grows.
            // push_back copes with an element of its own vector, but addVertex must not read p
            // after that call.
            mesh.addVertex(mesh.positions[at(ring, j)], mesh.uvs[2 * at(ring, j)], mesh.uvs[2 * at(ring, j) + 1]);
        }
        for (int j = 0; j < segments; ++j) {
            mesh.addTriangle(centre, first + j, first + j + 1, Vector3f(0, dir, 0));
        }
    };
    if (capTop) cap(0, 1.0f);
    if (capBottom) cap(n - 1, -1.0f);
}

void MeshBuilder::frameBorder(ModelMesh& mesh, float x0, float y0, float x1, float y1, const FrameProfile& f,
                              int stationsX, int stationsY) {
    // The bar's cross-section in (d, z), d measured outwards from the opening, as separate strips so the edges
    // between its faces stay sharp: inner face, moulded front, outer face, back.
    std::vector<std::vector<float>> strips;
    // Strips are flat lists of d, z pairs; the order of the points decides which side counts as
    // outside further down.
    strips.push_back({0, f.zBack, 0, f.zLip});
    std::vector<float> front;
    for (int k = 0; k <= f.mouldingSteps; ++k) {
        float d = f.border * k / f.mouldingSteps;
        front.push_back(d);
        // sin(pi) comes out a hair below zero, and a fractional power of a negative number is not a number.
        float rise = std::max(0.0f, std::sin(Pi * d / f.border));
        // The power below 1 makes the moulding rise steeply at its edges and flatten on top. With
        // zLip 0.05 and zCrown 0.075, a quarter of the way across has rise 0.707, which becomes
        // 0.812 and gives z = 0.0703.
        front.push_back(f.zLip + (f.zCrown - f.zLip) * std::pow(rise, 0.6f));
    }
    strips.push_back(front);
    strips.push_back({f.border, f.zLip, f.border, f.zBack});
    strips.push_back({f.border, f.zBack, 0, f.zBack});
    // Strip s covers v from stripV[s] to stripV[s + 1]. Pictures::frame paints its bands at the
    // same limits, so the two must change together.
    const float stripV[5] = {0.0f, 0.1f, 0.9f, 0.95f, 1.0f};

    std::vector<Station> stations = stationsAround(x0, y0, x1, y1, stationsX, stationsY);
    int count = static_cast<int>(stations.size());
    for (size_t s = 0; s < strips.size(); ++s) {
        const std::vector<float>& pts = strips[s];
        int m = static_cast<int>(pts.size() / 2);
        int base = mesh.getVertexCount();
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < m; ++k) {
                float d = pts[2 * k], z = pts[2 * k + 1];
                // Each strip needs two points or more for this division, so mouldingSteps must be
                // at least 1.
                float v = stripV[s] + (stripV[s + 1] - stripV[s]) * k / (m - 1);
                mesh.addVertex(Vector3f(stations[i].x + d * stations[i].ox, stations[i].y + d * stations[i].oy, z),
                               stations[i].u, v);
            }
        }
        for (int i = 0; i + 1 < count; ++i) {
            // The sum of both stations' offsets points away from the opening even beside a corner:
            // (-1,-1) and (0,-1) give (-1,-2), still mainly downwards for the bottom edge.
            Vector3f o = normalized(Vector3f(stations[i].ox + stations[i + 1].ox, stations[i].oy + stations[i + 1].oy, 0));
            for (int k = 0; k + 1 < m; ++k) {
                float dd = pts[2 * k + 2] - pts[2 * k], dz = pts[2 * k + 3] - pts[2 * k + 1];
                // Left of the walking direction is outside the bar (the cross-section runs clockwise).
                float nd = -dz, nz = dd;
                // On the inner face z rises at constant d, so nd is negative and the normal looks
                // into the opening; on the back d falls, so nz is negative and it looks towards
                // -z.
                Vector3f outward(nd * o.x, nd * o.y, nz);
                // Each station owns m consecutive vertices, so the same profile point at the next
                // station is m further on.
                int a = base + i * m + k, b = base + (i + 1) * m + k;
                mesh.addQuad(a, b, b + 1, a + 1, outward);
            }
        }
    }
}

void MeshBuilder::panel(ModelMesh& mesh, float x0, float y0, float x1, float y1, float z, int nx, int ny, bool front,
                        const UvRect& uv) {
    int base = mesh.getVertexCount();
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            float s = float(i) / nx, t = float(j) / ny;
            mesh.addVertex(Vector3f(x0 + (x1 - x0) * s, y0 + (y1 - y0) * t, z), uv.u0 + (uv.u1 - uv.u0) * s,
                           uv.v0 + (uv.v1 - uv.v0) * t);
        }
    }
    // The front flag changes only the winding; positions and texture coordinates are the same for
    // both sides, with u following x from x0 to x1.
    Vector3f outward(0, 0, front ? 1.0f : -1.0f);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            int a = base + j * (nx + 1) + i;
            // A row holds nx + 1 vertices. With nx = 4 the first cell is 0, 1, 6, 5, which goes
            // round its outline as addQuad needs.
            mesh.addQuad(a, a + 1, a + nx + 2, a + nx + 1, outward);
        }
    }
}

} // namespace tools
} // namespace wv
} // namespace kw
