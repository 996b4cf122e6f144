// Binding a deformable mesh to its skeleton once it is loaded: each vertex's bones and weights from the bones'
// shapes, the rest positions carried into the bones' spaces, and the tables the frame passes and the one draw call
// walk.
#include "figure/DeformableMesh.h"

#include "figure/Bone.h"
#include "figure/SkinningLanes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kw {
namespace wv {

using skinning::GroupSize;
using skinning::groupsOf;

namespace {

// Pre-order, so a vertex lists its bones parent before child.
void collectBones(Bone* bone, std::vector<Bone*>& bones) {
    bones.push_back(bone);
    const Dar<Bone*>& children = bone->getChildren();
    for (int i = 0; i < children.getCount(); i++) {
        collectBones(children[i], bones);
    }
}
} // namespace

// The shapes that apply to this mesh are picked out once per bone, not once per vertex.
void DeformableMesh::computeInfluences() {
    std::vector<Bone*> bones;
    if (_skeleton != nullptr) {
        collectBones(_skeleton, bones);
    }
    std::vector<Bone::MeshShapes> shapes(bones.size());
    for (size_t b = 0; b < bones.size(); b++) {
        bones[b]->findMeshShapes(_name, shapes[b]);
    }
    for (int i = 0; i < _vertexCount; i++) {
        Vertex& vertex = _vertices[i];
        if (vertex._influences != nullptr) {
            vertex._influences->setCount(0);
        }
        for (size_t b = 0; b < bones.size(); b++) {
            float w = bones[b]->computeWeight(vertex._restPosition, shapes[b]);
            if (w <= 0.0f) {
                continue;
            }
            if (vertex._influences == nullptr) {
                vertex._influences = new Dar<Influence>();
                vertex._influences->setRaw(true);
            }
            Influence influence;
            influence.bone = bones[b];
            influence.weight = w;
            vertex._influences->append(influence);
        }
    }
    cacheSkin();
    indexFaces();
}

void DeformableMesh::normalizeWeights() {
    for (int i = 0; i < _vertexCount; i++) {
        Dar<Influence>* influences = _vertices[i]._influences;
        if (influences == nullptr || influences->getCount() == 0) {
            continue;
        }
        float total = 0.0f;
        for (int j = 0; j < influences->getCount(); j++) {
            total += (*influences)[j].weight;
        }
        for (int j = 0; j < influences->getCount(); j++) {
            (*influences)[j].weight /= total;
        }
    }
    cacheSkin();
}

// The inverse bind transforms are fixed once the skeleton is loaded, so each rest position is carried into its
// bones' spaces here instead of on every frame.
void DeformableMesh::cacheSkin() {
    _skin.setRaw(true);
    _skinCounts.setRaw(true);
    _skin.setCount(0);
    _skinCounts.setCount(0);
    for (int i = 0; i < _vertexCount; i++) {
        const Vertex& vertex = _vertices[i];
        int count = vertex._influences != nullptr ? vertex._influences->getCount() : 0;
        _skinCounts.append(count);
        for (int j = 0; j < count; j++) {
            const Influence& influence = (*vertex._influences)[j];
            SkinInfluence skin;
            skin.world = influence.bone->getWorld().getData();
            skin.weight = influence.weight;
            skin.bound = influence.bone->getInverseBind().transformPoint(vertex._restPosition);
            _skin.append(skin);
        }
    }
}

// The tables of the normal pass, in groups of GroupSize lanes so that a frame needs no tail handling:
// - each group of faces has the byte offsets of its corner positions in the vertex records, all a corners, then
//   all b and all c (a last group repeats its first face in the lanes it lacks, into face normal slots nobody reads);
// - each group of vertices lists, row by row, the byte offsets of the face normals each lane adds up, in face
//   order; a lane with fewer faces than the others adds the zero normal that follows the slots. The sums start at
//   +0 and can never be -0, so adding +0 leaves them as they are.
void DeformableMesh::indexFaces() {
    const int triangles = _triangles.getCount();
    const int faceGroups = groupsOf(triangles);
    const int vertexGroups = groupsOf(_vertexCount);
    _corners.setRaw(true);
    _corners.setCount(0);
    for (int g = 0; g < faceGroups; g++) {
        const Triangle* t[GroupSize];
        for (int lane = 0; lane < GroupSize; lane++) {
            int face = GroupSize * g + lane;
            t[lane] = &_triangles[face < triangles ? face : GroupSize * g];
        }
        for (int corner = 0; corner < 3; corner++) {
            for (int lane = 0; lane < GroupSize; lane++) {
                int32_t vertex = corner == 0 ? t[lane]->a : corner == 1 ? t[lane]->b : t[lane]->c;
                _corners.append(static_cast<int32_t>(vertex * sizeof(Vertex) + offsetof(Vertex, _position)));
            }
        }
    }
    // A slot of four floats for each lane of each face group, the zero normal, and room to start them on a
    // 16-byte boundary.
    const int slots = GroupSize * faceGroups;
    _faceNormals.setRaw(true);
    _faceNormals.setCount(0);
    for (int i = 0; i < 4 * slots + 4 + 3; i++) {
        _faceNormals.append(0.0f);
    }
    float* base = _faceNormals.getData();
    _alignedFaceNormals = base + ((16 - reinterpret_cast<uintptr_t>(base) % 16) % 16) / sizeof(float);
    const int32_t zero = static_cast<int32_t>(4 * slots * sizeof(float));

    std::vector<int32_t> faceCount(GroupSize * vertexGroups + 1, 0);
    for (int i = 0; i < triangles; i++) {
        const Triangle& t = _triangles[i];
        for (int32_t vertex : {t.a, t.b, t.c}) {
            faceCount[vertex]++;
        }
    }
    _groupRows.setRaw(true);
    _groupRows.setCount(0);
    _groupRows.append(0);
    std::vector<int32_t> rowOf(GroupSize * vertexGroups, 0); // where each vertex's next face goes in _groupFaces
    int rows = 0;
    for (int g = 0; g < vertexGroups; g++) {
        int most = 0;
        for (int lane = 0; lane < GroupSize; lane++) {
            rowOf[GroupSize * g + lane] = GroupSize * rows + lane;
            most = faceCount[GroupSize * g + lane] > most ? faceCount[GroupSize * g + lane] : most;
        }
        rows += most;
        _groupRows.append(rows);
    }
    _groupFaces.setRaw(true);
    _groupFaces.setCount(0);
    for (int i = 0; i < GroupSize * rows; i++) {
        _groupFaces.append(zero);
    }
    for (int i = 0; i < triangles; i++) {
        const Triangle& t = _triangles[i];
        const int32_t slot = static_cast<int32_t>(4 * i * sizeof(float));
        for (int32_t vertex : {t.a, t.b, t.c}) {
            _groupFaces[rowOf[vertex]] = slot;
            rowOf[vertex] += GroupSize;
        }
    }
    indexCorners();
    _indexedTriangles = triangles;
}

void DeformableMesh::indexCorners() {
    const bool fitsShort = _vertexCount <= 0x10000;
    _shortCorners.setRaw(true);
    _longCorners.setRaw(true);
    _shortCorners.setCount(0);
    _longCorners.setCount(0);
    for (int i = 0; i < _triangles.getCount(); i++) {
        const Triangle& t = _triangles[i];
        for (int32_t vertex : {t.a, t.b, t.c}) {
            if (fitsShort) {
                _shortCorners.append(static_cast<uint16_t>(vertex));
            } else {
                _longCorners.append(static_cast<uint32_t>(vertex));
            }
        }
    }
}

} // namespace wv
} // namespace kw
