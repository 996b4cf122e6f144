// A deformable mesh's frame: the vertices follow the posed bones, get fresh normals and lit colours, in the copy
// of the passes the caller chose.
#include "figure/DeformableMesh.h"

#include "figure/Bone.h"
#include "figure/SkinningLanes.h"

#include <cstdint>
#include <cstring>

namespace kw {
namespace wv {

using namespace skinning;

// The bones' world transforms are current (update() refreshes them first).
void DeformableMesh::deform(SkinningPasses passes) {
    if (_skinCounts.getCount() != _vertexCount) {
        for (int i = 0; i < _vertexCount; i++) {
            _vertices[i]._position = _vertices[i]._restPosition;
        }
        return;
    }
    (passes.usesAvx() ? deformAvx : deformSse2)(_vertices, _vertexCount, _skinCounts.getData(), _skin.getData());
}

// Face normals first, a group of faces at a time; then every vertex the normalised sum of the faces around it
// (added in face order from zero, as handing each face's normal to its three corners would), a group of vertices
// at a time, lit in the same pass.
void DeformableMesh::computeNormals(SkinningPasses passes, int fadeAlpha) {
    if (_indexedTriangles != _triangles.getCount()) {
        indexFaces(); // faces added after loading: the only frame that allocates
    }
    const Light light(_color, fadeAlpha);
    (passes.usesAvx() ? normalsAvx : normalsSse2)(reinterpret_cast<const char*>(_vertices), _corners.getData(),
                                                  groupsOf(_triangles.getCount()), _alignedFaceNormals,
                                                  _groupRows.getData() + 1, _groupFaces.getData(),
                                                  groupsOf(_vertexCount), light, _vertices);
}

void DeformableMesh::update(SkinningPasses passes, int fadeAlpha) {
    if (_skeleton != nullptr) {
        _skeleton->updateTransforms();
    }
    updateVertices(passes, fadeAlpha);
}

void DeformableMesh::updateVertices(SkinningPasses passes, int fadeAlpha) {
    deform(passes);
    computeNormals(passes, fadeAlpha);
}

Vector3f DeformableMesh::getFaceNormal(int index) const {
    if (index < 0 || index >= _indexedTriangles) {
        return Vector3f(); // not computed yet
    }
    const float* n = _alignedFaceNormals + 4 * index;
    return Vector3f(n[0], n[1], n[2]);
}

// The vertices lit again from the normals they have; the records come in whole groups, so every group of four
// is whole too.
void DeformableMesh::computeVertexColors(int fadeAlpha) {
    const Light light(_color, fadeAlpha);
    for (int i = 0; i < _vertexCount; i += 4) {
        Vertex* v = _vertices + i;
        uint32_t colors[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colors),
                         light.colors(_mm_setr_ps(v[0]._normal.z, v[1]._normal.z, v[2]._normal.z, v[3]._normal.z)));
        for (int lane = 0; lane < 4; lane++) {
            std::memcpy(v[lane]._color, &colors[lane], 4);
        }
    }
}

} // namespace wv
} // namespace kw
