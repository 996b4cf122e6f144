// A deformable mesh as loaded: its vertex records, faces, texture coordinates, colour, texture and names. Binding
// to the skeleton, the frame passes and drawing are in DeformableMeshBinding, DeformableMeshFrame and
// DeformableMeshDrawing.
#include "figure/DeformableMesh.h"

#include "figure/SkinningLanes.h"
#include "foundation/Util.h"

#include <cstddef>

namespace kw {
namespace wv {

namespace {
const unsigned char DefaultColor[4] = {255, 127, 0, 255};

void copyColor(unsigned char* to, const unsigned char* from) {
    for (int i = 0; i < 4; i++) {
        to[i] = from[i];
    }
}
} // namespace

static_assert(sizeof(DeformableMesh::TexCoord) == 8, "texture coordinates are handed to OpenGL with stride 8");
static_assert(offsetof(DeformableMesh::Vertex, _color) == offsetof(DeformableMesh::Vertex, _normal) + 12,
              "the colour bytes follow the three vectors without padding: the normal and the colour go out together");

DeformableMesh::DeformableMesh(Bone* skeleton, int vertexCount)
    : _vertices(nullptr), _vertexCount(vertexCount < 0 ? 0 : vertexCount), _texture(nullptr), _skeleton(skeleton),
      _alignedFaceNormals(nullptr), _indexedTriangles(-1) {
    // Whole groups of records: the normal pass writes every lane of its last group.
    const int records = skinning::GroupSize * skinning::groupsOf(_vertexCount > 0 ? _vertexCount : 1);
    _vertices = new Vertex[records];
    for (int i = 0; i < records; i++) {
        Vertex& v = _vertices[i];
        v._restPosition.set(0.0f);
        v._position.set(0.0f);
        v._normal.set(0.0f);
        copyColor(v._color, DefaultColor);
        v._influences = nullptr;
    }
    copyColor(_color, DefaultColor);
    _triangles.setRaw(true);
    _texCoords.setRaw(true);
}

DeformableMesh::~DeformableMesh() {
    for (int i = 0; i < _vertexCount; i++) {
        delete _vertices[i]._influences;
    }
    delete[] _vertices;
}

void DeformableMesh::setRestPosition(int index, const Vector3f& position) {
    if (index < 0 || index >= _vertexCount) {
        return;
    }
    _vertices[index]._restPosition = position;
}

// The mesh file's indices are not to be trusted: a face naming a vertex that does not exist would make every
// frame read and draw outside the vertex array, so it is left out.
void DeformableMesh::addTriangle(int a, int b, int c) {
    if (a < 0 || b < 0 || c < 0 || a >= _vertexCount || b >= _vertexCount || c >= _vertexCount) {
        Util::printf("DeformableMesh::addTriangle()  vertex index out of range (%d, %d, %d)\n", a, b, c);
        return;
    }
    Triangle t;
    t.a = a;
    t.b = b;
    t.c = c;
    _triangles.append(t);
}

void DeformableMesh::addTexCoord(float u, float v) {
    TexCoord t;
    t.u = u;
    t.v = v;
    _texCoords.append(t);
}

void DeformableMesh::setColor(const unsigned char rgba[4]) {
    copyColor(_color, rgba);
}

void DeformableMesh::setTexture(GLTexture* texture) {
    if (texture == nullptr) {
        Util::printf("warning! DeformableMesh::setTexture(null)\n");
    }
    _texture = texture;
}

void DeformableMesh::setName(const char* name) {
    _name.setText(name);
}

void DeformableMesh::setMaterialName(const char* name) {
    _materialName.setText(name);
}

int DeformableMesh::getInfluenceCount(int index) const {
    const Dar<Influence>* influences = _vertices[index]._influences;
    return influences != nullptr ? influences->getCount() : 0;
}

} // namespace wv
} // namespace kw
