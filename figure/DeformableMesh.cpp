// Skinning, normals, lighting and drawing of a deformable mesh.
#include "figure/DeformableMesh.h"

#include "figure/Bone.h"
#include "foundation/GL.h"
#include "render/GLTexture.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#include <vector>

namespace kw {
namespace wv {

namespace {
int fadeAlpha = 255;

const unsigned char DefaultColor[4] = {255, 127, 0, 255};

void copyColor(unsigned char* to, const unsigned char* from) {
    for (int i = 0; i < 4; i++) {
        to[i] = from[i];
    }
}
} // namespace

static_assert(sizeof(DeformableMesh::TexCoord) == 8, "texture coordinates are handed to OpenGL with stride 8");
static_assert(offsetof(DeformableMesh::Vertex, _color) == offsetof(DeformableMesh::Vertex, _normal) + 12,
              "the colour bytes follow the three vectors without padding");

void DeformableMesh::setFadeAlpha(int alpha) {
    fadeAlpha = alpha;
}

int DeformableMesh::getFadeAlpha() {
    return fadeAlpha;
}

DeformableMesh::DeformableMesh(Bone* skeleton, int vertexCount)
    : _vertices(nullptr), _vertexCount(vertexCount < 0 ? 0 : vertexCount), _texture(nullptr), _skeleton(skeleton),
      _indexedTriangles(-1) {
    _vertices = new Vertex[_vertexCount > 0 ? _vertexCount : 1];
    for (int i = 0; i < _vertexCount; i++) {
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
    t.normal.set(0.0f);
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

namespace {

// Pre-order, so a vertex lists its bones parent before child.
void collectBones(Bone* bone, std::vector<Bone*>& bones) {
    bones.push_back(bone);
    const Dar<Bone*>& children = bone->getChildren();
    for (int i = 0; i < children.getCount(); i++) {
        collectBones(children[i], bones);
    }
}

// Four floats worked on at once: the three coordinates of a point and a fourth lane nobody reads. Each lane
// does exactly the scalar operations in the scalar order, so the results are the same to the bit.
typedef float Lane4 __attribute__((vector_size(16)));

inline Lane4 loadLanes(const float* p) {
    Lane4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

typedef int32_t Mask4 __attribute__((vector_size(16)));

inline Lane4 squareRoots(Lane4 v) {
#if defined(__SSE__)
    return static_cast<Lane4>(_mm_sqrt_ps(static_cast<__m128>(v)));
#else
    Lane4 r = {std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
    return r;
#endif
}

// Four vectors, one per lane, normalised under the small-length rule of Vector3f::normalize(): a squared
// length at or below it is left alone. The float square root equals the double one rounded to float (exact
// to the bit either way), and each lane is divided as the scalar code divides. A reciprocal square root estimate
// refined by a Newton step is no faster here (the pass is bound by its gathers, not by the divider) and leaves a
// normal facing the light head-on an ulp short of one, which lights it a step darker.
inline void normalizeLanes(Lane4& x, Lane4& y, Lane4& z) {
    Lane4 s = x * x + y * y + z * z;
    Mask4 keep = s > NormalizeEpsilon;
    Lane4 length = squareRoots(s);
    x = reinterpret_cast<Lane4>((reinterpret_cast<Mask4>(x / length) & keep) | (reinterpret_cast<Mask4>(x) & ~keep));
    y = reinterpret_cast<Lane4>((reinterpret_cast<Mask4>(y / length) & keep) | (reinterpret_cast<Mask4>(y) & ~keep));
    z = reinterpret_cast<Lane4>((reinterpret_cast<Mask4>(z / length) & keep) | (reinterpret_cast<Mask4>(z) & ~keep));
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

// Each vertex gathers its faces in face order, which adds the face normals in the same order as handing each
// face's normal to its three corners would, without three scattered writes per face.
void DeformableMesh::indexFaces() {
    int triangles = _triangles.getCount();
    _faceStart.setRaw(true);
    _faces.setRaw(true);
    _faceStart.setCount(0);
    for (int i = 0; i <= _vertexCount; i++) {
        _faceStart.append(0);
    }
    for (int i = 0; i < triangles; i++) {
        const Triangle& t = _triangles[i];
        _faceStart[t.a + 1]++;
        _faceStart[t.b + 1]++;
        _faceStart[t.c + 1]++;
    }
    for (int i = 0; i < _vertexCount; i++) {
        _faceStart[i + 1] += _faceStart[i];
    }
    _faces.setCount(0);
    for (int i = 0; i < 3 * triangles; i++) {
        _faces.append(0);
    }
    std::vector<int32_t> next(_faceStart.getData(), _faceStart.getData() + _vertexCount);
    for (int i = 0; i < triangles; i++) {
        const Triangle& t = _triangles[i];
        _faces[next[t.a]++] = i;
        _faces[next[t.b]++] = i;
        _faces[next[t.c]++] = i;
    }
    _indexedTriangles = triangles;
}

// Position = Σ weight · (world · bound point), summed from zero in influence order; a vertex that no bone pulls
// stays at rest. The bones' world transforms are current (update() refreshes them first).
void DeformableMesh::deform() {
    Vertex* vertices = _vertices;
    const SkinInfluence* skin = _skin.getData();
    const int32_t* counts = _skinCounts.getData();
    bool skinned = _skinCounts.getCount() == _vertexCount;
    for (int i = 0; i < _vertexCount; i++) {
        Vertex& vertex = vertices[i];
        int count = skinned ? counts[i] : 0;
        if (count == 0) {
            vertex._position = vertex._restPosition;
            continue;
        }
        Lane4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int j = 0; j < count; j++, skin++) {
            const float* m = skin->world;
            Lane4 p = loadLanes(m) * skin->bound.x + loadLanes(m + 4) * skin->bound.y +
                      loadLanes(m + 8) * skin->bound.z + loadLanes(m + 12);
            sum = skin->weight * p + sum;
        }
        vertex._position.x = sum[0];
        vertex._position.y = sum[1];
        vertex._position.z = sum[2];
    }
}

namespace {

// The lanes are built from values in registers: written one by one to memory and read back as a whole, they
// would stall on every group.
inline Lane4 lanes(float a, float b, float c, float d) {
    Lane4 v = {a, b, c, d};
    return v;
}

inline Lane4 xs(const Vector3f* p[4]) { return lanes(p[0]->x, p[1]->x, p[2]->x, p[3]->x); }
inline Lane4 ys(const Vector3f* p[4]) { return lanes(p[0]->y, p[1]->y, p[2]->y, p[3]->y); }
inline Lane4 zs(const Vector3f* p[4]) { return lanes(p[0]->z, p[1]->z, p[2]->z, p[3]->z); }

inline void store(Lane4 x, Lane4 y, Lane4 z, int lane, Vector3f& out) {
    out.x = x[lane];
    out.y = y[lane];
    out.z = z[lane];
}

// The face normals around a vertex added in face order, from zero, as a scalar sum per coordinate.
inline void sumFaces(const int32_t* faceStart, const int32_t* faces, const DeformableMesh::Triangle* triangles,
                     int vertex, float& x, float& y, float& z) {
    x = 0.0f;
    y = 0.0f;
    z = 0.0f;
    for (int f = faceStart[vertex]; f < faceStart[vertex + 1]; f++) {
        const Vector3f& n = triangles[faces[f]].normal;
        x += n.x;
        y += n.y;
        z += n.z;
    }
}

} // namespace

// Face normals first, four faces at a time, then every vertex the normalised sum of the faces around it, four
// vertices at a time; a last group of fewer lanes repeats its first member in the others and keeps only its own.
void DeformableMesh::computeNormals() {
    if (_indexedTriangles != _triangles.getCount()) {
        indexFaces(); // faces added after loading: the only frame that allocates
    }
    const Vertex* v = _vertices;
    Triangle* triangles = _triangles.getData();
    const int triangleCount = _triangles.getCount();
    for (int i = 0; i < triangleCount; i += 4) {
        const Vector3f* a[4];
        const Vector3f* b[4];
        const Vector3f* c[4];
        for (int lane = 0; lane < 4; lane++) {
            const Triangle& t = triangles[i + lane < triangleCount ? i + lane : i];
            a[lane] = &v[t.a]._position;
            b[lane] = &v[t.b]._position;
            c[lane] = &v[t.c]._position;
        }
        Lane4 ax = xs(a), ay = ys(a), az = zs(a);
        Lane4 bx = xs(b), by = ys(b), bz = zs(b);
        Lane4 e1x = bx - ax, e1y = by - ay, e1z = bz - az;
        Lane4 e2x = xs(c) - bx, e2y = ys(c) - by, e2z = zs(c) - bz;
        Lane4 nx = e1y * e2z - e1z * e2y;
        Lane4 ny = e1z * e2x - e1x * e2z;
        Lane4 nz = e1x * e2y - e1y * e2x;
        normalizeLanes(nx, ny, nz);
        for (int lane = 0; lane < 4 && i + lane < triangleCount; lane++) {
            store(nx, ny, nz, lane, triangles[i + lane].normal);
        }
    }
    const int32_t* faceStart = _faceStart.getData();
    const int32_t* faces = _faces.getData();
    int last = _vertexCount - 1;
    for (int i = 0; i < _vertexCount; i += 4) {
        float x0, y0, z0, x1, y1, z1, x2, y2, z2, x3, y3, z3;
        sumFaces(faceStart, faces, triangles, i, x0, y0, z0);
        sumFaces(faceStart, faces, triangles, i + 1 <= last ? i + 1 : i, x1, y1, z1);
        sumFaces(faceStart, faces, triangles, i + 2 <= last ? i + 2 : i, x2, y2, z2);
        sumFaces(faceStart, faces, triangles, i + 3 <= last ? i + 3 : i, x3, y3, z3);
        Lane4 x = lanes(x0, x1, x2, x3);
        Lane4 y = lanes(y0, y1, y2, y3);
        Lane4 z = lanes(z0, z1, z2, z3);
        normalizeLanes(x, y, z);
        for (int lane = 0; lane < 4 && i + lane < _vertexCount; lane++) {
            store(x, y, z, lane, _vertices[i + lane]._normal);
        }
    }
}

void DeformableMesh::update() {
    if (_skeleton != nullptr) {
        _skeleton->updateTransforms();
    }
    deform();
    computeNormals();
}

// The light shines from the model's +z side, which faces the camera: a third of the colour at least, the rest
// by how much the vertex faces the screen; the bytes are scaled in fixed point with 256 as one. The material
// colour is read into locals once, as the vertex writes could otherwise alias it.
void DeformableMesh::computeVertexColors() {
    const unsigned char alpha = static_cast<unsigned char>(fadeAlpha & 0xff);
    const int red = _color[0], green = _color[1], blue = _color[2];
    Vertex* vertices = _vertices;
    const int count = _vertexCount;
    for (int i = 0; i < count; i++) {
        Vertex& vertex = vertices[i];
        float z = vertex._normal.z;
        float l = 0.3f;
        if (z > 0.0f) {
            l = z * 0.7f + 0.3f;
            l = l > 1.0f ? 1.0f : l;
        }
        int k = static_cast<int>(l * 256.0f); // exact in float: a power of two
        vertex._color[0] = static_cast<unsigned char>((red * k) >> 8);
        vertex._color[1] = static_cast<unsigned char>((green * k) >> 8);
        vertex._color[2] = static_cast<unsigned char>((blue * k) >> 8);
        vertex._color[3] = alpha;
    }
}

// A mesh file may carry fewer coordinates than vertices; OpenGL would then read past the array.
bool DeformableMesh::hasTextureCoordinates() const {
    return _texCoords.getCount() >= _vertexCount;
}

void DeformableMesh::render() {
    // The vertex alpha scales the colour and the destination is overwritten: fadeAlpha fades towards black.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &_vertices[0]._position);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), _vertices[0]._color);
    glEnable(GL_CULL_FACE);
    bool textured = _texture != nullptr && hasTextureCoordinates();
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, _texture->getId());
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(TexCoord), _texCoords.getData());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < _triangles.getCount(); i++) {
        const Triangle& t = _triangles[i];
        glArrayElement(t.a);
        glArrayElement(t.b);
        glArrayElement(t.c);
    }
    glEnd();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (textured) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

} // namespace wv
} // namespace kw
