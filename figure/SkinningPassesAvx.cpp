// The AVX copy of a mesh's frame passes, for processors and systems that have it, and the choice between the
// copies.
#include "figure/SkinningLanes.h"
#include "figure/SkinningPasses.h"

namespace kw {
namespace wv {

SkinningPasses SkinningPasses::fastest() {
    __builtin_cpu_init(); // a static initialiser may ask before the run-time's own constructors have
    return SkinningPasses(__builtin_cpu_supports("avx") != 0);
}

namespace skinning {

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

__attribute__((target("avx"))) void deformAvx(DeformableMesh::Vertex* vertices, int count, const int32_t* influences,
                                              const DeformableMesh::SkinInfluence* skin) {
    deformVertices(vertices, count, influences, skin);
}

} // namespace skinning
} // namespace wv
} // namespace kw
