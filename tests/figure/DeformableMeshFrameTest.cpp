// The per-frame path of a deformable mesh against the plain form of the same rules (every influence carried by
// its two transforms, each face's normal handed to its three corners, the light per vertex), on a fixed figure:
// positions, normals and colours must agree to the bit. And the frame allocates nothing.
#include "figure/DeformableMesh.h"

#include "figure/Bone.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using kw::Quatf;
using kw::String;
using kw::Vector3f;
using kw::test::AllocationCounter;
using kw::wv::Bone;
using kw::wv::DeformableMesh;
using kw::wv::SkinningPasses;

namespace {

// A chain of five bones along y with capsules, a box for one mesh only, and a bone without shapes.
struct Chain {
    Bone* bones[5];

    Chain() {
        for (int i = 0; i < 5; i++) {
            bones[i] = new Bone();
            bones[i]->setPosition(Vector3f(0.01f * i, 0.2f * i - 0.5f, 0));
            if (i > 0) {
                bones[i]->setParent(bones[i - 1]);
            }
            if (i != 3) {
                float y = 0.2f * i - 0.5f;
                bones[i]->addCapsule(Vector3f(0, y, 0), Vector3f(0, y + 0.2f, 0), 0.05f, 0.3f, 1.0f + i, String());
            }
        }
        bones[2]->addBox(Vector3f(-1, -0.2f, -1), Vector3f(1, 0.1f, 1), 0.5f, String("tube,cap"));
        bones[4]->addSphere(Vector3f(0, 0.4f, 0), 0.1f, 0.1f, 2.0f, String("other"));
        bones[0]->makeRelative();
        bones[0]->updateTransforms();
        bones[0]->computeBindInverse();
    }
    ~Chain() { delete bones[0]; }

    // Rotations that are neither unit nor simple, so that every product has rounding to get right.
    void pose(int frame) {
        for (int i = 0; i < 5; i++) {
            float a = 0.07f * (frame + 1) * (i + 1);
            bones[i]->setRotation(Quatf(a * 0.3f, a * 0.11f - 0.05f, a * 0.2f, 1.0f - a * 0.01f));
        }
        bones[0]->setPosition(Vector3f(0.001f * frame, -0.5f, 0.002f * frame));
    }
};

// A tube of 7 × 11 vertices (a count that leaves a partial group of four), two faces per quad, a face with a
// corner named twice and a vertex beyond every shape.
DeformableMesh* makeTube(Bone* skeleton, int& vertexCount) {
    const int rings = 7, segments = 11;
    vertexCount = rings * segments + 1;
    DeformableMesh* mesh = new DeformableMesh(skeleton, vertexCount);
    mesh->setName("tube");
    uint32_t noise = 77;
    for (int r = 0; r < rings; r++) {
        for (int s = 0; s < segments; s++) {
            noise = noise * 1664525u + 1013904223u;
            float jitter = static_cast<float>(noise >> 20) / 4096.0f * 0.01f;
            float u = static_cast<float>(s) / segments * 4.0f - 2.0f; // a square-ish loop without sine tables
            float x = u < 0 ? -1 - u : u - 1, z = u < -1 || u > 1 ? 0.5f : -0.5f;
            mesh->setRestPosition(r * segments + s, Vector3f(0.1f * x + jitter, 0.15f * r - 0.5f, 0.1f * z));
        }
    }
    mesh->setRestPosition(vertexCount - 1, Vector3f(3, 3, 3));
    for (int r = 0; r + 1 < rings; r++) {
        for (int s = 0; s < segments; s++) {
            int a = r * segments + s, b = r * segments + (s + 1) % segments;
            mesh->addTriangle(a, a + segments, b);
            mesh->addTriangle(b, a + segments, b + segments);
        }
    }
    mesh->addTriangle(5, 5, 6);
    mesh->computeInfluences();
    mesh->normalizeWeights();
    unsigned char colour[4] = {201, 99, 17, 255};
    mesh->setColor(colour);
    return mesh;
}

struct Expected {
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<unsigned char> colours;
    std::vector<Vector3f> faceNormals;
};

// The rules written the plain way, one vertex and one face at a time.
Expected plainFrame(const DeformableMesh& mesh, int fadeAlpha) {
    Expected e;
    int n = mesh.getVertexCount();
    e.positions.resize(n);
    e.normals.assign(n, Vector3f());
    for (int i = 0; i < n; i++) {
        const DeformableMesh::Vertex& v = mesh.getVertex(i);
        if (mesh.getInfluenceCount(i) == 0) {
            e.positions[i] = v._restPosition;
            continue;
        }
        Vector3f sum;
        for (int j = 0; j < mesh.getInfluenceCount(i); j++) {
            const DeformableMesh::Influence& influence = mesh.getInfluence(i, j);
            Vector3f bound = influence.bone->getInverseBind().transformPoint(v._restPosition);
            sum.addScaled(influence.weight, influence.bone->getWorld().transformPoint(bound));
        }
        e.positions[i] = sum;
    }
    const auto& triangles = mesh.getTriangles();
    for (int i = 0; i < triangles.getCount(); i++) {
        const DeformableMesh::Triangle& t = triangles[i];
        Vector3f e1, e2;
        e1.sub(e.positions[t.b], e.positions[t.a]);
        e2.sub(e.positions[t.c], e.positions[t.b]);
        Vector3f normal = Vector3f::cross(e1, e2);
        normal.normalize();
        e.faceNormals.push_back(normal);
        e.normals[t.a].add(normal);
        e.normals[t.b].add(normal);
        e.normals[t.c].add(normal);
    }
    for (int i = 0; i < n; i++) {
        e.normals[i].normalize();
        float l = 0.3f;
        if (e.normals[i].z > 0.0f) {
            l = e.normals[i].z * 0.7f + 0.3f;
            if (l > 1.0f) {
                l = 1.0f;
            }
        }
        int k = static_cast<int>(l * 256.0);
        for (int c = 0; c < 3; c++) {
            e.colours.push_back(static_cast<unsigned char>((mesh.getColor()[c] * k) >> 8));
        }
        e.colours.push_back(static_cast<unsigned char>(fadeAlpha & 0xff));
    }
    return e;
}

bool sameBits(const Vector3f& a, const Vector3f& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST(DeformableMeshFrameTest, FrameEqualsThePlainRulesToTheBit) {
    Chain chain;
    int n = 0;
    std::unique_ptr<DeformableMesh> mesh(makeTube(chain.bones[0], n));
    ASSERT_EQ(0, mesh->getInfluenceCount(n - 1));
    ASSERT_GT(mesh->getInfluenceCount(20), 1);
    const int fades[] = {255, 128, 0x1ff, 255};
    for (int frame = 0; frame < 4; frame++) {
        // Both copies of the passes, where the processor has both.
        const SkinningPasses passes = frame % 2 == 0 ? SkinningPasses::fastest() : SkinningPasses::sse2();
        SCOPED_TRACE(passes.usesAvx() ? "AVX" : "SSE2");
        chain.pose(frame);
        mesh->update(passes, fades[frame]); // lights the vertices in the same pass as their normals
        Expected e = plainFrame(*mesh, fades[frame]);
        int differing = 0;
        for (int i = 0; i < n; i++) {
            const DeformableMesh::Vertex& v = mesh->getVertex(i);
            bool same = sameBits(v._position, e.positions[i]) && sameBits(v._normal, e.normals[i]) &&
                        std::memcmp(v._color, &e.colours[4 * i], 4) == 0;
            differing += same ? 0 : 1;
            EXPECT_TRUE(same) << "frame " << frame << " vertex " << i;
        }
        mesh->computeVertexColors(fades[frame]); // lighting again alone changes nothing
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(0, std::memcmp(mesh->getVertex(i)._color, &e.colours[4 * i], 4)) << "relit vertex " << i;
        }
        for (int i = 0; i < mesh->getTriangles().getCount(); i++) {
            EXPECT_TRUE(sameBits(mesh->getFaceNormal(i), e.faceNormals[i])) << "face " << i;
        }
        ASSERT_EQ(0, differing);
    }
}

TEST(DeformableMeshFrameTest, AFrameAllocatesNothing) {
    Chain chain;
    int n = 0;
    std::unique_ptr<DeformableMesh> mesh(makeTube(chain.bones[0], n));
    long counted = 0;
    {
        AllocationCounter counter;
        for (int frame = 0; frame < 4; frame++) {
            chain.pose(frame);
            mesh->update(SkinningPasses::fastest());
            mesh->computeVertexColors();
        }
        counted = counter.getCount();
    }
    EXPECT_EQ(0, counted);
    EXPECT_NE(mesh->getVertex(30)._position.x, mesh->getVertex(30)._restPosition.x);
}
