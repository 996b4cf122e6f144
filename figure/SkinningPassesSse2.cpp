// The SSE2 copy of a mesh's frame passes, which every processor the product supports runs.
#include "figure/SkinningLanes.h"

namespace kw {
namespace wv {
namespace skinning {

void deformSse2(DeformableMesh::Vertex* vertices, int count, const int32_t* influences,
                const DeformableMesh::SkinInfluence* skin) {
    deformVertices(vertices, count, influences, skin);
}

// The normal pass four lanes wide: each group in two halves.
void normalsSse2(const char* positions, const int32_t* corners, int faceGroups, float* faceNormals,
                 const int32_t* rowEnds, const int32_t* faces, int vertexGroups, const Light& light,
                 DeformableMesh::Vertex* vertices) {
    for (int g = 0; g < faceGroups; g++) {
        const int32_t* groupCorners = corners + 3 * GroupSize * g;
        float* slots = faceNormals + 4 * GroupSize * g;
        fourFaceNormals(positions, groupCorners, slots);
        fourFaceNormals(positions, groupCorners + 4, slots + 16);
    }
    const char* normals = reinterpret_cast<const char*>(faceNormals);
    for (int g = 0; g < vertexGroups; g++) {
        const int32_t* begin = faces + GroupSize * rowEnds[g - 1];
        const int32_t* end = faces + GroupSize * rowEnds[g];
        fourVertexNormals(normals, begin, end, light, vertices + GroupSize * g);
        fourVertexNormals(normals, begin + 4, end + 4, light, vertices + GroupSize * g + 4);
    }
}

} // namespace skinning
} // namespace wv
} // namespace kw
