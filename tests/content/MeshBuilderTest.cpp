// The figure's shapes are closed and wound outwards: the signed volume of each closed shape is positive and
// close to the solid's own, which fails as soon as one face is inside out or missing.
#include "tools/content/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kw;
using namespace kw::wv::tools;

namespace {

const float Pi = 3.14159265f;

// Sum of the tetrahedra from the origin to every triangle: the enclosed volume when all faces point outwards.
float signedVolume(const ModelMesh& m) {
    double v = 0;
    for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        const Vector3f& a = m.positions[m.triangles[i]];
        const Vector3f& b = m.positions[m.triangles[i + 1]];
        const Vector3f& c = m.positions[m.triangles[i + 2]];
        v += Vector3f::dot(a, Vector3f::cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

} // namespace

TEST(MeshBuilderTest, ClosedShapesEncloseTheirVolumeFacingOutwards) {
    struct Case {
        const char* name;
        ModelMesh mesh;
        float expected;
    };
    std::vector<Case> cases(3);
    cases[0].name = "ellipsoid";
    MeshBuilder::ellipsoid(cases[0].mesh, Vector3f(0.2f, 0.5f, -0.1f), Vector3f(0.1f, 0.2f, 0.15f), 24, 32, UvRect());
    cases[0].expected = 4.0f / 3.0f * Pi * 0.1f * 0.2f * 0.15f;
    cases[1].name = "capped tube";
    MeshBuilder::tube(cases[1].mesh, 0.3f, 0.1f, {{0.9f, 0.05f}, {0.6f, 0.05f}, {0.3f, 0.05f}}, 48, UvRect(), true,
                      true);
    cases[1].expected = Pi * 0.05f * 0.05f * 0.6f;
    cases[2].name = "frame border";
    FrameProfile profile{0.06f, -0.05f, 0.05f, 0.05f, 4};  // a flat bar: its volume is easy to state
    MeshBuilder::frameBorder(cases[2].mesh, -0.25f, 0.55f, 0.25f, 1.05f, profile, 6, 6);
    cases[2].expected = (0.62f * 0.62f - 0.5f * 0.5f) * 0.1f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.expected, signedVolume(c.mesh), c.expected * 0.02f);
        EXPECT_EQ(c.mesh.uvs.size(), 2 * c.mesh.positions.size());
    }
}

// The photo panel: texture coordinates follow the picture upright (v = 1 at the top, u = 0 at the left) and
// every face looks towards +z.
TEST(MeshBuilderTest, PanelShowsThePictureUprightTowardsTheViewer) {
    ModelMesh m;
    MeshBuilder::panel(m, -0.25f, 0.55f, 0.25f, 1.05f, 0.03f, 4, 4, true, UvRect());
    for (size_t i = 0; i < m.positions.size(); ++i) {
        EXPECT_NEAR((m.positions[i].x + 0.25f) / 0.5f, m.uvs[2 * i], 1e-5f);
        EXPECT_NEAR((m.positions[i].y - 0.55f) / 0.5f, m.uvs[2 * i + 1], 1e-5f);
    }
    for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        Vector3f e1, e2;
        e1.sub(m.positions[m.triangles[i + 1]], m.positions[m.triangles[i]]);
        e2.sub(m.positions[m.triangles[i + 2]], m.positions[m.triangles[i + 1]]);
        EXPECT_GT(Vector3f::cross(e1, e2).z, 0.0f);
    }
}
