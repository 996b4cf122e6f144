// A class's mesh file, plain and enciphered: both forms must give the same meshes, every mesh the reader keeps
// must fit its own vertices, and each is then built, weighted, deformed and lit as a loading picture frame does.
#include "figure/Bone.h"
#include "figure/DeformableMesh.h"
#include "figure/MeshFileReader.h"
#include "tests/fuzz/FigureFixture.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using kw::Dar;
using kw::wv::Bone;
using kw::wv::DeformableMesh;
using kw::wv::SkinningPasses;
using kw::wv::FigureFixture;
using kw::wv::FuzzScratch;
using kw::wv::MeshFileReader;

namespace {

typedef MeshFileReader::Mesh Mesh;

// Prints the broken rule and the mesh's name, or an empty name when no single mesh is to blame,
// then aborts so that the fuzzer records the input as a crash.
void fail(const char* what, const Mesh* mesh) {
    std::fprintf(stderr, "MeshFileReaderFuzz: %s (mesh \"%s\")\n", what, mesh != nullptr ? mesh->name.getText() : "");
    std::abort();
}

// Expects an empty array: the returned count is held against the array's whole size, so meshes
// left from an earlier read would fail the check. The caller owns the meshes and frees them with
// deleteAll.
int read(const std::string& path, Dar<Mesh*>& meshes) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    int count = MeshFileReader::read(file, path.c_str(), meshes);
    if (count != meshes.getCount()) {
        fail("the count returned differs from the meshes appended", nullptr);
    }
    return count;
}

void checkFits(const Mesh& mesh) {
    int vertices = mesh.positions.getCount();
    if (mesh.texCoords.getCount() != vertices) {
        fail("texture coordinates do not match the vertices", &mesh);
    }
    for (int i = 0; i < mesh.triangles.getCount(); i++) {
        const MeshFileReader::Triangle& t = mesh.triangles[i];
        // Indices run from 0 to vertices - 1: with 3 vertices, 2 passes and 3 fails. In a mesh
        // without vertices every triangle fails.
        if (t.a < 0 || t.b < 0 || t.c < 0 || t.a >= vertices || t.b >= vertices || t.c >= vertices) {
            fail("a triangle names a vertex the mesh does not have", &mesh);
        }
    }
}

bool sameMesh(const Mesh& a, const Mesh& b) {
    int n = a.positions.getCount();
    // The counts are compared before the contents, so each memcmp stays inside both arrays, and
    // the zero tests keep element 0 of an empty array from being touched. Comparing bytes lets
    // equal NaN patterns match, which == on floats would not.
    return a.name == b.name && a.material == b.material && n == b.positions.getCount() &&
           a.triangles.getCount() == b.triangles.getCount() && a.texCoords.getCount() == b.texCoords.getCount() &&
           (n == 0 || std::memcmp(&a.positions[0], &b.positions[0], sizeof(a.positions[0]) * n) == 0) &&
           (a.triangles.getCount() == 0 ||
            std::memcmp(&a.triangles[0], &b.triangles[0], sizeof(a.triangles[0]) * a.triangles.getCount()) == 0) &&
           (a.texCoords.getCount() == 0 ||
            std::memcmp(&a.texCoords[0], &b.texCoords[0], sizeof(a.texCoords[0]) * a.texCoords.getCount()) == 0);
}

// The loading steps of a picture frame, short of drawing.
void build(const Mesh& mesh, Bone* skeleton) {
    DeformableMesh figure(skeleton, mesh.positions.getCount());
    figure.setName(mesh.name.getText());
    for (int i = 0; i < mesh.positions.getCount(); i++) {
        figure.setRestPosition(i, mesh.positions[i]);
    }
    for (int i = 0; i < mesh.triangles.getCount(); i++) {
        figure.addTriangle(mesh.triangles[i].a, mesh.triangles[i].b, mesh.triangles[i].c);
    }
    for (int i = 0; i < mesh.texCoords.getCount(); i++) {
        figure.addTexCoord(mesh.texCoords[i].u, mesh.texCoords[i].v);
    }
    const unsigned char white[4] = {255, 255, 255, 255};
    figure.setColor(white);
    figure.setMaterialName(mesh.material.getText());
    // The weights need the rest positions set above, and are normalized before update deforms the
    // mesh with them.
    figure.computeInfluences();
    figure.normalizeWeights();
    figure.update(SkinningPasses::fastest());
    figure.computeVertexColors();
}

// Frees the meshes but leaves their pointers in the array, which must not be used afterwards.
void deleteAll(Dar<Mesh*>& meshes) {
    for (int i = 0; i < meshes.getCount(); i++) {
        delete meshes[i];
    }
}

// Made once before the first input and shared by every mesh built after that.
Bone* skeleton = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzScratch::setUp();
    skeleton = FigureFixture::createSkeleton();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Dar<Mesh*> plain;
    read(FuzzScratch::write("mesh.bin", data, size), plain);
    // The size test comes first so that memcmp never reads past a short input. Input starting with
    // the marker already counts as enciphered, so it has no plain twin to compare.
    bool marked = size >= 4 && std::memcmp(data, "kwcr", 4) == 0;
    if (!marked) {
        Dar<Mesh*> enciphered;
        read(FuzzScratch::writeEnciphered("mesh.kwcr", data, size), enciphered);
        // Equal counts make the index below valid in both arrays.
        if (enciphered.getCount() != plain.getCount()) {
            fail("plain and enciphered forms give different mesh counts", nullptr);
        }
        for (int i = 0; i < plain.getCount(); i++) {
            if (!sameMesh(*plain[i], *enciphered[i])) {
                fail("the enciphered form gives another mesh", plain[i]);
            }
        }
        deleteAll(enciphered);
    }
    for (int i = 0; i < plain.getCount(); i++) {
        // Must come before build, which hands the triangle indices on unchecked. The enciphered
        // meshes need no such pass, having matched these byte for byte.
        checkFits(*plain[i]);
        build(*plain[i], skeleton);
    }
    deleteAll(plain);
    return 0;
}
