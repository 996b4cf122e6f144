// Skinning of a deformable mesh: influences, weights, deformation, normals and lit colours.
#include "figure/DeformableMesh.h"

#include "figure/Bone.h"
#include "foundation/Util.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using kw::Quatf;
using kw::String;
using kw::Vector3f;
using kw::test::LogCapture;
using kw::wv::Bone;
using kw::wv::DeformableMesh;
using kw::wv::SkinningPasses;

namespace {

// Small meshes are skinned to hand-made skeletons, and the results are compared with values worked
// out by hand. A test sets rest positions, computes influences from the bones' shapes, normalises
// the weights, then poses the bones and calls update, which yields positions, face and vertex
// normals and lit colours. Influences stay as computed while the pose changes, so one mesh can be
// updated in several poses. Meshes do not own their skeleton, and the tests free the two
// separately. Rejected input is checked through the captured log.
const float Pi = 3.14159265358979f;

// The tolerance takes up the rounding of sines, quaternions and square roots; these comparisons
// are not meant to be exact to the bit.
void expectNear(const Vector3f& expected, const Vector3f& actual, const char* what = "") {
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

// An arm along +x: the upper arm at the origin pulls x ≤ 1, the forearm at (1, 0, 0) pulls x ≥ 1, so a vertex at
// x = 1 is shared half and half. Anything above y = 2 is in no shape.
struct Arm {
    // Only the upper arm is deleted in the end, so the forearm has to go with its parent.
    Bone* upper = new Bone();
    Bone* fore = new Bone();

    Arm() {
        upper->setName("upperArm");
        fore->setName("foreArm");
        fore->setPosition(Vector3f(1, 0, 0));
        fore->setParent(upper);
        // Both boxes are given in the space of the rest positions, not relative to their bone: the
        // forearm's starts at x = 1, where that bone stands. The two boxes touch there, and their
        // equal weights give the half and half share.
        upper->addBox(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 1.0f, String());
        fore->addBox(Vector3f(1, -1, -1), Vector3f(3, 1, 1), 1.0f, String());
        upper->makeRelative();
        upper->updateTransforms();
        upper->computeBindInverse();
    }
    ~Arm() { delete upper; }

    // A turn about z as a quaternion (x, y, z, w), which takes half the angle: a right angle gives
    // z = w = 0.707 and carries +x to +y. Only the local rotation is set; the next mesh update
    // brings it into the world transforms.
    void bendElbow(float angle) { fore->setRotation(Quatf(0, 0, std::sin(angle / 2), std::cos(angle / 2))); }
};

// The name has to be set before the influences are computed, since it decides which shapes with a
// name list count. Triangles and influences are left to the caller, who also deletes the mesh.
DeformableMesh* makeMesh(Bone* skeleton, const Vector3f* positions, int count, const char* name = "body") {
    DeformableMesh* mesh = new DeformableMesh(skeleton, count);
    mesh->setName(name);
    for (int i = 0; i < count; i++) {
        mesh->setRestPosition(i, positions[i]);
    }
    return mesh;
}

class DeformableMeshTest : public ::testing::Test {
protected:
};

} // namespace

// No influences are computed here, so a null skeleton is enough. Vertices start with the same
// colour as the mesh itself.
TEST_F(DeformableMeshTest, ANewMeshHasDefaultVerticesAndColour) {
    DeformableMesh mesh(nullptr, 3);
    EXPECT_EQ(3, mesh.getVertexCount());
    for (int i = 0; i < 3; i++) {
        const DeformableMesh::Vertex& v = mesh.getVertex(i);
        expectNear(Vector3f(0, 0, 0), v._restPosition);
        EXPECT_EQ(255, v._color[0]);
        EXPECT_EQ(127, v._color[1]);
        EXPECT_EQ(0, v._color[2]);
        EXPECT_EQ(255, v._color[3]);
        EXPECT_EQ(0, mesh.getInfluenceCount(i));
    }
    EXPECT_EQ(255, mesh.getColor()[0]);
    EXPECT_EQ(127, mesh.getColor()[1]);
    EXPECT_EQ(0, mesh.getColor()[2]);
    EXPECT_EQ(255, mesh.getColor()[3]);
    EXPECT_EQ(nullptr, mesh.getTexture());
}

TEST_F(DeformableMeshTest, InfluencesListTheWeightingBonesInPreOrderAndNormalise) {
    Bone* root = new Bone();
    Bone* child = new Bone();
    Bone* grandChild = new Bone();
    child->setParent(root);
    grandChild->setParent(child);
    root->addBox(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 1.0f, String());
    grandChild->addBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 3.0f, String());
    // This shape counts only for a mesh named "head", so "body" skips the child. It is added after
    // the grandchild's, yet must be listed before it: the order comes from the hierarchy, not from
    // the adding.
    child->addBox(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 5.0f, String("head"));
    root->computeBindInverse();

    // The first point lies in the boxes of root and grandchild, the second in the root's alone
    // because the grandchild's begins at x = 0, and the third in none.
    const Vector3f positions[] = {Vector3f(0.5f, 0.5f, 0.5f), Vector3f(-0.5f, 0, 0), Vector3f(4, 4, 4)};
    DeformableMesh* mesh = makeMesh(root, positions, 3);
    mesh->computeInfluences();
    ASSERT_EQ(2, mesh->getInfluenceCount(0));
    EXPECT_EQ(root, mesh->getInfluence(0, 0).bone);
    EXPECT_EQ(grandChild, mesh->getInfluence(0, 1).bone);
    EXPECT_FLOAT_EQ(1.0f, mesh->getInfluence(0, 0).weight);
    EXPECT_FLOAT_EQ(3.0f, mesh->getInfluence(0, 1).weight);
    ASSERT_EQ(1, mesh->getInfluenceCount(1));
    EXPECT_EQ(0, mesh->getInfluenceCount(2));

    // The weights 1 and 3 are divided by their sum 4. The third vertex has no weights to sum and
    // must simply stay without influences.
    mesh->normalizeWeights();
    EXPECT_FLOAT_EQ(0.25f, mesh->getInfluence(0, 0).weight);
    EXPECT_FLOAT_EQ(0.75f, mesh->getInfluence(0, 1).weight);
    EXPECT_FLOAT_EQ(1.0f, mesh->getInfluence(1, 0).weight);
    EXPECT_EQ(0, mesh->getInfluenceCount(2));

    // The head mesh also sees the child's shape; computing again starts from scratch.
    mesh->setName("head");
    mesh->computeInfluences();
    ASSERT_EQ(3, mesh->getInfluenceCount(0));
    EXPECT_EQ(child, mesh->getInfluence(0, 1).bone);
    delete mesh;
    delete root;
}

TEST_F(DeformableMeshTest, TheRestPoseReproducesTheRestPositions) {
    Arm arm;
    arm.upper->setPosition(Vector3f(0.25f, -0.5f, 2));
    // Makes the moved skeleton the new bind pose, so that world and inverse bind cancel again.
    // With the old inverse the skinned vertices would shift by (0.25, -0.5, 2).
    arm.upper->computeBindInverse();
    const Vector3f positions[] = {Vector3f(0.5f, 0.2f, 0), Vector3f(1, 0, 0.5f), Vector3f(2.5f, -0.5f, 0.25f),
                                  Vector3f(0, 5, 0)};
    DeformableMesh* mesh = makeMesh(arm.upper, positions, 4);
    mesh->computeInfluences();
    mesh->normalizeWeights();
    mesh->update(SkinningPasses::fastest());
    for (int i = 0; i < 4; i++) {
        expectNear(positions[i], mesh->getVertex(i)._position);
    }
    delete mesh;
}

TEST_F(DeformableMeshTest, ABentBoneMovesOnlyTheVerticesItWeights) {
    Arm arm;
    // Relative to the elbow the second point is (1, 0, 0); a right angle turns it to (0, 1, 0),
    // hence (1, 1, 0). The third is shared by both bones but sits on the pivot, so neither moves
    // it.
    const Vector3f positions[] = {Vector3f(0.5f, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 5, 0)};
    DeformableMesh* mesh = makeMesh(arm.upper, positions, 4);
    mesh->computeInfluences();
    mesh->normalizeWeights();
    arm.bendElbow(Pi / 2);
    mesh->update(SkinningPasses::fastest());
    expectNear(Vector3f(0.5f, 0, 0), mesh->getVertex(0)._position, "upper arm only");
    expectNear(Vector3f(1, 1, 0), mesh->getVertex(1)._position, "forearm only, turned about the elbow");
    expectNear(Vector3f(1, 0, 0), mesh->getVertex(2)._position, "on the elbow itself");
    expectNear(Vector3f(2, 5, 0), mesh->getVertex(3)._position, "in no shape");

    // A vertex shared half and half ends up halfway between where each bone would carry it.
    const Vector3f shared[] = {Vector3f(1, 0.5f, 0)};
    // Built while the elbow is bent, so the shapes must be tested in the bind pose and not in the
    // current one. The upper arm keeps the point at (1, 0.5, 0), the forearm takes it to (0.5, 0,
    // 0), and the mean is (0.75, 0.25, 0).
    DeformableMesh* blend = makeMesh(arm.upper, shared, 1);
    blend->computeInfluences();
    blend->normalizeWeights();
    blend->update(SkinningPasses::fastest());
    expectNear(Vector3f(0.75f, 0.25f, 0), blend->getVertex(0)._position, "half upper arm, half forearm");

    // Turning the root carries everything that is skinned, but still not the unweighted vertex.
    arm.bendElbow(0);
    // Half of a right angle again, now about the origin: (2, 0, 0) goes to (0, 2, 0). The elbow is
    // straightened first so that the two turns do not add up.
    arm.upper->setRotation(Quatf(0, 0, std::sin(Pi / 4), std::cos(Pi / 4)));
    mesh->update(SkinningPasses::fastest());
    expectNear(Vector3f(0, 2, 0), mesh->getVertex(1)._position);
    expectNear(Vector3f(2, 5, 0), mesh->getVertex(3)._position);
    delete blend;
    delete mesh;
}

TEST_F(DeformableMeshTest, NormalsFollowTheDeformedTriangles) {
    const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0),
                                  Vector3f(5, 5, 5)};
    Bone root;
    DeformableMesh* mesh = makeMesh(&root, positions, 5);
    mesh->addTriangle(0, 1, 2);
    mesh->addTriangle(0, 2, 3);
    mesh->addTriangle(2, 4, 4); // degenerate: two corners in one place
    // The root has no shapes, so no vertex gets an influence and update keeps the rest positions;
    // the normals come from the triangles alone.
    mesh->computeInfluences();
    mesh->update(SkinningPasses::fastest());
    for (int i = 0; i < 4; i++) {
        expectNear(Vector3f(0, 0, 1), mesh->getVertex(i)._normal, "counter-clockwise seen from +z");
    }
    // The degenerate face has a zero cross product, and normalising it must leave zero, not NaN.
    // Vertex 2, which it shares with the square, therefore still gets (0, 0, 1).
    expectNear(Vector3f(0, 0, 0), mesh->getVertex(4)._normal, "only in the degenerate triangle");
    expectNear(Vector3f(0, 0, 1), mesh->getFaceNormal(0));
    expectNear(Vector3f(0, 0, 0), mesh->getFaceNormal(2));
    delete mesh;

    // A triangle tilted by 60° about x, its shared vertex averaging it with a flat one.
    const Vector3f tilted[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0.5f, std::sqrt(0.75f)),
                               Vector3f(0, -1, 0)};
    mesh = makeMesh(&root, tilted, 4);
    mesh->addTriangle(0, 1, 2);
    mesh->addTriangle(0, 3, 1);
    mesh->update(SkinningPasses::fastest());
    expectNear(Vector3f(0, -std::sqrt(0.75f), 0.5f), mesh->getFaceNormal(0));
    expectNear(Vector3f(0, -std::sqrt(0.75f), 0.5f), mesh->getVertex(2)._normal);
    // The unit face normals (0, -0.866, 0.5) and (0, 0, 1) add up to (0, -0.866, 1.5), whose
    // length is √3, so the shared vertex gets about (0, -0.5, 0.866).
    float length = std::sqrt(0.75f + 1.5f * 1.5f);
    expectNear(Vector3f(0, -std::sqrt(0.75f) / length, 1.5f / length), mesh->getVertex(0)._normal);
    delete mesh;
}

TEST_F(DeformableMeshTest, VertexColoursAreLitFromThePlusZSideAndCarryTheFade) {
    // Vertex 0..2: a triangle facing +z; 3..5 the same wound the other way; 6..8 tilted by 60° (normal z 0.5).
    const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                  Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0),
                                  Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0.5f, std::sqrt(0.75f))};
    Bone root;
    DeformableMesh* mesh = makeMesh(&root, positions, 9);
    mesh->addTriangle(0, 1, 2);
    mesh->addTriangle(3, 4, 5);
    mesh->addTriangle(6, 7, 8);
    // The fourth byte, 7, must not turn up in any result: a vertex takes its alpha from the fade.
    const unsigned char colour[4] = {200, 100, 50, 7};
    mesh->setColor(colour);
    mesh->update(SkinningPasses::fastest());

    struct Case {
        int fade;
        int vertex;
        unsigned char expected[4];
    } cases[] = {
        {255, 0, {200, 100, 50, 255}},
        {128, 0, {200, 100, 50, 128}},
        {0x1ff, 0, {200, 100, 50, 255}}, // only the low 8 bits count
        {255, 3, {59, 29, 14, 255}},      // facing away: channel · 76 / 256
        {0, 3, {59, 29, 14, 0}},
        {255, 6, {129, 64, 32, 255}},     // l = 0.65: k = 166
    };
    for (const Case& c : cases) {
        // Relights from the normals of the one update above; a new fade needs no new deformation.
        mesh->computeVertexColors(c.fade);
        const unsigned char* got = mesh->getVertex(c.vertex)._color;
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(c.expected[i], got[i]) << "fade " << c.fade << " vertex " << c.vertex << " channel " << i;
        }
    }
    delete mesh;
}

TEST_F(DeformableMeshTest, FullChannelsStayFullInTheLight) {
    const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    DeformableMesh* mesh = makeMesh(nullptr, positions, 3);
    mesh->addTriangle(0, 1, 2);
    const unsigned char white[4] = {255, 255, 255, 255};
    mesh->setColor(white);
    mesh->update(SkinningPasses::fastest());
    mesh->computeVertexColors();
    // Full light gives k = 256, and 255 · 256 / 256 stays 255; a scale that stopped at 255 would
    // give 254.
    EXPECT_EQ(255, mesh->getVertex(0)._color[0]);
    delete mesh;
}

TEST_F(DeformableMeshTest, ANullTextureIsLoggedAndKept) {
    // The capture starts before the mesh is made and the whole text is compared, so any further
    // message would fail the test as well.
    LogCapture log;
    DeformableMesh mesh(nullptr, 1);
    mesh.setTexture(nullptr);
    EXPECT_EQ(nullptr, mesh.getTexture());
    EXPECT_EQ("warning! DeformableMesh::setTexture(null)\n", log.text());
}

TEST_F(DeformableMeshTest, TrianglesNamingMissingVerticesAreLeftOut) {
    LogCapture log;
    DeformableMesh mesh(nullptr, 3);
    mesh.addTriangle(0, 1, 2);
    // With three vertices the valid indices are 0 to 2, so 3 is the first one too high. A bad
    // corner drops the whole triangle and logs a line, and the one added before it stays.
    mesh.addTriangle(0, 1, 3);
    mesh.addTriangle(-1, 1, 2);
    ASSERT_EQ(1, mesh.getTriangles().getCount());
    EXPECT_EQ(2, mesh.getTriangles()[0].c);
    EXPECT_EQ("DeformableMesh::addTriangle()  vertex index out of range (0, 1, 3)\n"
              "DeformableMesh::addTriangle()  vertex index out of range (-1, 1, 2)\n",
              log.text());
    mesh.update(SkinningPasses::fastest()); // must not touch anything outside the three vertices
}
