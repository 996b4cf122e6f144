// Skinning, normals, lighting and drawing of a deformable mesh.
#include "figure/DeformableMesh.h"

#include "figure/Bone.h"
#include "foundation/GL.h"
#include "figure/GLTexture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <vector>

#if !defined(__SSE2__)
#error "the figure's frame is written for SSE2 (x86 with -msse2, or x86-64)"
#endif

namespace kw {
namespace wv {

namespace {
bool avxAllowed = true;

const unsigned char DefaultColor[4] = {255, 127, 0, 255};

// The normal pass works on whole groups of eight faces and eight vertices: the AVX copy takes a group at once,
// the SSE2 copy in two halves of four.
const int GroupSize = 8;
static_assert(GroupSize % 4 == 0, "a group is whole halves of four lanes");

int groupsOf(int count) {
    return (count + GroupSize - 1) / GroupSize;
}

void copyColor(unsigned char* to, const unsigned char* from) {
    for (int i = 0; i < 4; i++) {
        to[i] = from[i];
    }
}
} // namespace

static_assert(sizeof(DeformableMesh::TexCoord) == 8, "texture coordinates are handed to OpenGL with stride 8");
static_assert(offsetof(DeformableMesh::Vertex, _color) == offsetof(DeformableMesh::Vertex, _normal) + 12,
              "the colour bytes follow the three vectors without padding: the normal and the colour go out together");

void DeformableMesh::allowAvx(bool allowed) {
    avxAllowed = allowed;
}

DeformableMesh::DeformableMesh(Bone* skeleton, int vertexCount)
    : _vertices(nullptr), _vertexCount(vertexCount < 0 ? 0 : vertexCount), _texture(nullptr), _skeleton(skeleton),
      _alignedFaceNormals(nullptr), _indexedTriangles(-1) {
    // Whole groups of records: the normal pass writes every lane of its last group.
    const int records = GroupSize * groupsOf(_vertexCount > 0 ? _vertexCount : 1);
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

namespace {

// Pre-order, so a vertex lists its bones parent before child.
void collectBones(Bone* bone, std::vector<Bone*>& bones) {
    bones.push_back(bone);
    const Dar<Bone*>& children = bone->getChildren();
    for (int i = 0; i < children.getCount(); i++) {
        collectBones(children[i], bones);
    }
}

// The passes of a frame and their helpers are written once and inlined into two copies: the SSE2 one that runs
// on every processor the product supports, and one compiled for AVX, which runs where the processor and the system
// have it. Both do the same operations (no fused multiply-add); the AVX encoding names three registers, which
// saves the register copies that two-operand SSE needs.
#define ZT_PASS_INLINE inline __attribute__((always_inline))

// The frame works on four floats at once with SSE2, which every processor the product runs on has. Each lane
// does exactly the scalar operations in the scalar order, so the results are the same to the bit.
typedef __m128 Lanes;

// x, y and z of four points or vectors, one per lane.
struct Columns {
    Lanes x, y, z;
};

// Four rows of (x, y, z, anything) turned into columns.
ZT_PASS_INLINE Columns columns(Lanes r0, Lanes r1, Lanes r2, Lanes r3) {
    Lanes t0 = _mm_unpacklo_ps(r0, r1); // x0 x1 y0 y1
    Lanes t1 = _mm_unpacklo_ps(r2, r3); // x2 x3 y2 y3
    Lanes t2 = _mm_unpackhi_ps(r0, r1); // z0 z1 .  .
    Lanes t3 = _mm_unpackhi_ps(r2, r3); // z2 z3 .  .
    return Columns{_mm_movelh_ps(t0, t1), _mm_movehl_ps(t1, t0), _mm_movelh_ps(t2, t3)};
}

// The way back: row i holds lane i of x, y, z and w.
ZT_PASS_INLINE void rows(const Columns& c, Lanes w, Lanes out[4]) {
    Lanes t0 = _mm_unpacklo_ps(c.x, c.y); // x0 y0 x1 y1
    Lanes t1 = _mm_unpacklo_ps(c.z, w);   // z0 w0 z1 w1
    Lanes t2 = _mm_unpackhi_ps(c.x, c.y); // x2 y2 x3 y3
    Lanes t3 = _mm_unpackhi_ps(c.z, w);   // z2 w2 z3 w3
    out[0] = _mm_movelh_ps(t0, t1);
    out[1] = _mm_movehl_ps(t1, t0);
    out[2] = _mm_movelh_ps(t2, t3);
    out[3] = _mm_movehl_ps(t3, t2);
}

// One lane of four in all four, through the integer shuffle, which leaves its source as it is.
template <int lane>
ZT_PASS_INLINE Lanes broadcast(__m128i v) {
    return _mm_castsi128_ps(_mm_shuffle_epi32(v, lane * 0x55));
}

ZT_PASS_INLINE Lanes select(Lanes mask, Lanes yes, Lanes no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

// Four vectors normalised under the small-length rule of Vector3f::normalize(): a squared length at or below it
// is left alone, which here is a division by one (exact). The float square root equals the double one rounded to
// float (exact to the bit either way), and each lane is divided as the scalar code divides. A reciprocal square
// root estimate refined by a Newton step is no faster here and leaves a normal facing the light head-on an ulp
// short of one, which lights it a step darker.
ZT_PASS_INLINE void normalize(Columns& v) {
    Lanes s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(v.x, v.x), _mm_mul_ps(v.y, v.y)), _mm_mul_ps(v.z, v.z));
    Lanes length = select(_mm_cmpgt_ps(s, _mm_set1_ps(NormalizeEpsilon)), _mm_sqrt_ps(s), _mm_set1_ps(1.0f));
    v.x = _mm_div_ps(v.x, length);
    v.y = _mm_div_ps(v.y, length);
    v.z = _mm_div_ps(v.z, length);
}

// The light shines from the model's +z side, which faces the camera: a third of the colour at least, the rest by
// how much the vertex faces the screen; the bytes are scaled in fixed point with 256 as one (k = l · 256, exact in
// float, at most 256, times a channel of at most 255 fits 16 bits). Four vertices' colours from the z of their
// normals, the fade as their alpha.
class Light {
public:
    ZT_PASS_INLINE Light(const unsigned char color[4], int fade)
        : _channels(_mm_setr_epi16(color[0], color[1], color[2], 0, color[0], color[1], color[2], 0)),
          _alpha(_mm_set1_epi32(static_cast<int>(static_cast<unsigned>(fade & 0xff) << 24))) {}

    // Four RGBA colours, one per 32-bit lane.
    ZT_PASS_INLINE __m128i colors(Lanes z) const {
        Lanes lit = _mm_min_ps(_mm_set1_ps(1.0f), _mm_add_ps(_mm_mul_ps(z, _mm_set1_ps(0.7f)), _mm_set1_ps(0.3f)));
        lit = select(_mm_cmpgt_ps(z, _mm_setzero_ps()), lit, _mm_set1_ps(0.3f));
        __m128i k = _mm_cvttps_epi32(_mm_mul_ps(lit, _mm_set1_ps(256.0f)));
        __m128i k16 = _mm_packs_epi32(k, k);              // k0 k1 k2 k3 k0 k1 k2 k3
        __m128i pairs = _mm_unpacklo_epi16(k16, k16);     // k0 k0 k1 k1 k2 k2 k3 k3
        __m128i low = _mm_unpacklo_epi32(pairs, pairs);   // k0 × 4, k1 × 4
        __m128i high = _mm_unpackhi_epi32(pairs, pairs);  // k2 × 4, k3 × 4
        low = _mm_srli_epi16(_mm_mullo_epi16(low, _channels), 8);
        high = _mm_srli_epi16(_mm_mullo_epi16(high, _channels), 8);
        return _mm_or_si128(_mm_packus_epi16(low, high), _alpha);
    }

private:
    __m128i _channels;
    __m128i _alpha;
};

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

namespace {

// A position and the float after it: 16 bytes inside a vertex record, at a byte offset from the first.
ZT_PASS_INLINE Lanes corner(const char* vertices, int32_t offset) {
    return _mm_loadu_ps(reinterpret_cast<const float*>(vertices + offset));
}

ZT_PASS_INLINE Lanes faceNormal(const char* normals, int32_t offset) {
    return _mm_load_ps(reinterpret_cast<const float*>(normals + offset));
}

// Position = Σ weight · (world · bound point), summed from zero in influence order; a vertex that no bone pulls
// stays at rest.
ZT_PASS_INLINE void deformVertices(DeformableMesh::Vertex* vertices, int count, const int32_t* influences,
                                   const DeformableMesh::SkinInfluence* skin) {
    for (int i = 0; i < count; i++) {
        DeformableMesh::Vertex& vertex = vertices[i];
        const DeformableMesh::SkinInfluence* end = skin + influences[i];
        if (skin == end) {
            vertex._position = vertex._restPosition;
            continue;
        }
        Lanes sum = _mm_setzero_ps();
        for (; skin < end; skin++) {
            const float* m = skin->world;
            __m128i bound = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&skin->bound)); // x, y, z, weight
            Lanes p = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(m), broadcast<0>(bound)),
                                 _mm_mul_ps(_mm_loadu_ps(m + 4), broadcast<1>(bound)));
            p = _mm_add_ps(p, _mm_mul_ps(_mm_loadu_ps(m + 8), broadcast<2>(bound)));
            p = _mm_add_ps(p, _mm_loadu_ps(m + 12));
            sum = _mm_add_ps(_mm_mul_ps(broadcast<3>(bound), p), sum);
        }
        _mm_storel_pi(reinterpret_cast<__m64*>(&vertex._position.x), sum);
        _mm_store_ss(&vertex._position.z, _mm_movehl_ps(sum, sum));
    }
}

// Face normals of four faces, one half of a group (its corner offsets a, b and c GroupSize apart), into their slots.
ZT_PASS_INLINE void fourFaceNormals(const char* positions, const int32_t* corners, float* slots) {
    // The edges a→b and b→c of each face, then as columns.
    Lanes b0 = corner(positions, corners[8]), b1 = corner(positions, corners[9]);
    Lanes b2 = corner(positions, corners[10]), b3 = corner(positions, corners[11]);
    Columns e1 = columns(_mm_sub_ps(b0, corner(positions, corners[0])), _mm_sub_ps(b1, corner(positions, corners[1])),
                         _mm_sub_ps(b2, corner(positions, corners[2])), _mm_sub_ps(b3, corner(positions, corners[3])));
    Columns e2 = columns(_mm_sub_ps(corner(positions, corners[16]), b0), _mm_sub_ps(corner(positions, corners[17]), b1),
                         _mm_sub_ps(corner(positions, corners[18]), b2), _mm_sub_ps(corner(positions, corners[19]), b3));
    Columns n{_mm_sub_ps(_mm_mul_ps(e1.y, e2.z), _mm_mul_ps(e1.z, e2.y)),
              _mm_sub_ps(_mm_mul_ps(e1.z, e2.x), _mm_mul_ps(e1.x, e2.z)),
              _mm_sub_ps(_mm_mul_ps(e1.x, e2.y), _mm_mul_ps(e1.y, e2.x))};
    normalize(n);
    Lanes out[4];
    rows(n, _mm_setzero_ps(), out);
    _mm_store_ps(slots, out[0]);
    _mm_store_ps(slots + 4, out[1]);
    _mm_store_ps(slots + 8, out[2]);
    _mm_store_ps(slots + 12, out[3]);
}

// Four vertices of a group (one half of its lanes) sum their rows of face normals, are normalised and lit; the
// normal and the colour bytes go out in one store, a last group's spare lanes into the spare records.
ZT_PASS_INLINE void fourVertexNormals(const char* normals, const int32_t* faces, const int32_t* end,
                                      const Light& light, DeformableMesh::Vertex* group) {
    Lanes s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps(), s2 = _mm_setzero_ps(), s3 = _mm_setzero_ps();
    for (; faces < end; faces += GroupSize) {
        s0 = _mm_add_ps(s0, faceNormal(normals, faces[0]));
        s1 = _mm_add_ps(s1, faceNormal(normals, faces[1]));
        s2 = _mm_add_ps(s2, faceNormal(normals, faces[2]));
        s3 = _mm_add_ps(s3, faceNormal(normals, faces[3]));
    }
    Columns n = columns(s0, s1, s2, s3);
    normalize(n);
    Lanes out[4];
    rows(n, _mm_castsi128_ps(light.colors(n.z)), out);
    _mm_storeu_ps(&group[0]._normal.x, out[0]);
    _mm_storeu_ps(&group[1]._normal.x, out[1]);
    _mm_storeu_ps(&group[2]._normal.x, out[2]);
    _mm_storeu_ps(&group[3]._normal.x, out[3]);
}

// The normal pass four lanes wide: each group in two halves.
inline void normalsSse2(const char* positions, const int32_t* corners, int faceGroups, float* faceNormals,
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

// Eight lanes: the low 128 bits hold lanes 0-3 of a group, the high ones lanes 4-7, and every step below works
// on each half as its four-lane form does.
typedef __m256 Lanes8;

struct Columns8 {
    Lanes8 x, y, z;
};

__attribute__((target("avx"))) ZT_PASS_INLINE Lanes8 pair(Lanes low, Lanes high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

__attribute__((target("avx"))) ZT_PASS_INLINE Columns8 columns8(Lanes8 r0, Lanes8 r1, Lanes8 r2, Lanes8 r3) {
    Lanes8 t0 = _mm256_unpacklo_ps(r0, r1); // x0 x1 y0 y1
    Lanes8 t1 = _mm256_unpacklo_ps(r2, r3); // x2 x3 y2 y3
    Lanes8 t2 = _mm256_unpackhi_ps(r0, r1); // z0 z1 .  .
    Lanes8 t3 = _mm256_unpackhi_ps(r2, r3); // z2 z3 .  .
    return Columns8{_mm256_shuffle_ps(t0, t1, 0x44), _mm256_shuffle_ps(t0, t1, 0xee), _mm256_shuffle_ps(t2, t3, 0x44)};
}

__attribute__((target("avx"))) ZT_PASS_INLINE void rows8(const Columns8& c, Lanes8 w, Lanes8 out[4]) {
    Lanes8 t0 = _mm256_unpacklo_ps(c.x, c.y); // x0 y0 x1 y1
    Lanes8 t1 = _mm256_unpacklo_ps(c.z, w);   // z0 w0 z1 w1
    Lanes8 t2 = _mm256_unpackhi_ps(c.x, c.y); // x2 y2 x3 y3
    Lanes8 t3 = _mm256_unpackhi_ps(c.z, w);   // z2 w2 z3 w3
    out[0] = _mm256_shuffle_ps(t0, t1, 0x44);
    out[1] = _mm256_shuffle_ps(t0, t1, 0xee);
    out[2] = _mm256_shuffle_ps(t2, t3, 0x44);
    out[3] = _mm256_shuffle_ps(t2, t3, 0xee);
}

__attribute__((target("avx"))) ZT_PASS_INLINE void normalize8(Columns8& v) {
    Lanes8 s = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(v.x, v.x), _mm256_mul_ps(v.y, v.y)), _mm256_mul_ps(v.z, v.z));
    Lanes8 keep = _mm256_cmp_ps(s, _mm256_set1_ps(NormalizeEpsilon), _CMP_GT_OQ);
    Lanes8 length = _mm256_or_ps(_mm256_and_ps(keep, _mm256_sqrt_ps(s)), _mm256_andnot_ps(keep, _mm256_set1_ps(1.0f)));
    v.x = _mm256_div_ps(v.x, length);
    v.y = _mm256_div_ps(v.y, length);
    v.z = _mm256_div_ps(v.z, length);
}

// The corner of lane j (low half) and lane 4 + j (high half).
__attribute__((target("avx"))) ZT_PASS_INLINE Lanes8 corners8(const char* positions, const int32_t* corners, int j) {
    return pair(corner(positions, corners[j]), corner(positions, corners[4 + j]));
}

// The normal pass eight lanes wide.
__attribute__((target("avx"))) void normalsAvx(const char* positions, const int32_t* corners, int faceGroups,
                                               float* faceNormals, const int32_t* rowEnds, const int32_t* faces,
                                               int vertexGroups, const Light& light, DeformableMesh::Vertex* vertices) {
    for (int g = 0; g < faceGroups; g++, corners += 3 * GroupSize, faceNormals += 4 * GroupSize) {
        Lanes8 b[4], e1r[4], e2r[4];
        for (int j = 0; j < 4; j++) {
            b[j] = corners8(positions, corners + GroupSize, j);
            e1r[j] = _mm256_sub_ps(b[j], corners8(positions, corners, j));
            e2r[j] = _mm256_sub_ps(corners8(positions, corners + 2 * GroupSize, j), b[j]);
        }
        Columns8 e1 = columns8(e1r[0], e1r[1], e1r[2], e1r[3]);
        Columns8 e2 = columns8(e2r[0], e2r[1], e2r[2], e2r[3]);
        Columns8 n{_mm256_sub_ps(_mm256_mul_ps(e1.y, e2.z), _mm256_mul_ps(e1.z, e2.y)),
                   _mm256_sub_ps(_mm256_mul_ps(e1.z, e2.x), _mm256_mul_ps(e1.x, e2.z)),
                   _mm256_sub_ps(_mm256_mul_ps(e1.x, e2.y), _mm256_mul_ps(e1.y, e2.x))};
        normalize8(n);
        Lanes8 out[4];
        rows8(n, _mm256_setzero_ps(), out);
        for (int j = 0; j < 4; j++) {
            _mm_store_ps(faceNormals + 4 * j, _mm256_castps256_ps128(out[j]));
            _mm_store_ps(faceNormals + 16 + 4 * j, _mm256_extractf128_ps(out[j], 1));
        }
    }
    faceNormals -= 4 * GroupSize * faceGroups;
    const char* normals = reinterpret_cast<const char*>(faceNormals);
    DeformableMesh::Vertex* group = vertices;
    for (int g = 0; g < vertexGroups; g++, group += GroupSize) {
        Lanes8 s[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
        for (const int32_t* end = faces + GroupSize * (rowEnds[g] - rowEnds[g - 1]); faces < end; faces += GroupSize) {
            for (int j = 0; j < 4; j++) {
                s[j] = _mm256_add_ps(s[j], pair(faceNormal(normals, faces[j]), faceNormal(normals, faces[4 + j])));
            }
        }
        Columns8 n = columns8(s[0], s[1], s[2], s[3]);
        normalize8(n);
        __m128i low = light.colors(_mm256_castps256_ps128(n.z));
        __m128i high = light.colors(_mm256_extractf128_ps(n.z, 1));
        Lanes8 out[4];
        rows8(n, pair(_mm_castsi128_ps(low), _mm_castsi128_ps(high)), out);
        for (int j = 0; j < 4; j++) {
            _mm_storeu_ps(&group[j]._normal.x, _mm256_castps256_ps128(out[j]));
            _mm_storeu_ps(&group[4 + j]._normal.x, _mm256_extractf128_ps(out[j], 1));
        }
    }
}

// The two copies of the deformation.
__attribute__((target("avx"))) void deformAvx(DeformableMesh::Vertex* vertices, int count, const int32_t* influences,
                                              const DeformableMesh::SkinInfluence* skin) {
    deformVertices(vertices, count, influences, skin);
}

void deformSse2(DeformableMesh::Vertex* vertices, int count, const int32_t* influences,
                const DeformableMesh::SkinInfluence* skin) {
    deformVertices(vertices, count, influences, skin);
}

bool hasAvx() {
    static const bool avx = __builtin_cpu_supports("avx");
    return avx && avxAllowed;
}

} // namespace

// The bones' world transforms are current (update() refreshes them first).
void DeformableMesh::deform() {
    if (_skinCounts.getCount() != _vertexCount) {
        for (int i = 0; i < _vertexCount; i++) {
            _vertices[i]._position = _vertices[i]._restPosition;
        }
        return;
    }
    (hasAvx() ? deformAvx : deformSse2)(_vertices, _vertexCount, _skinCounts.getData(), _skin.getData());
}

// Face normals first, a group of faces at a time; then every vertex the normalised sum of the faces around it
// (added in face order from zero, as handing each face's normal to its three corners would), a group of vertices
// at a time, lit in the same pass.
void DeformableMesh::computeNormals(int fadeAlpha) {
    if (_indexedTriangles != _triangles.getCount()) {
        indexFaces(); // faces added after loading: the only frame that allocates
    }
    const Light light(_color, fadeAlpha);
    (hasAvx() ? normalsAvx : normalsSse2)(reinterpret_cast<const char*>(_vertices), _corners.getData(),
                                          groupsOf(_triangles.getCount()), _alignedFaceNormals,
                                          _groupRows.getData() + 1, _groupFaces.getData(), groupsOf(_vertexCount),
                                          light, _vertices);
}

void DeformableMesh::update(int fadeAlpha) {
    if (_skeleton != nullptr) {
        _skeleton->updateTransforms();
    }
    updateVertices(fadeAlpha);
}

void DeformableMesh::updateVertices(int fadeAlpha) {
    deform();
    computeNormals(fadeAlpha);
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

// A mesh file may carry fewer coordinates than vertices; OpenGL would then read past the array.
bool DeformableMesh::hasTextureCoordinates() const {
    return _texCoords.getCount() >= _vertexCount;
}

void DeformableMesh::render() {
    // The vertex alpha scales the colour and the destination is overwritten: the frame's opacity fades towards black.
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
    if (_indexedTriangles != _triangles.getCount()) {
        indexFaces(); // faces added after loading and not updated since
    }
    // The triangles of glBegin(GL_TRIANGLES) with glArrayElement per corner, in the same order, in one call.
    if (_shortCorners.getCount() > 0) {
        glDrawElements(GL_TRIANGLES, _shortCorners.getCount(), GL_UNSIGNED_SHORT, _shortCorners.getData());
    } else if (_longCorners.getCount() > 0) {
        glDrawElements(GL_TRIANGLES, _longCorners.getCount(), GL_UNSIGNED_INT, _longCorners.getData());
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (textured) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

} // namespace wv
} // namespace kw
