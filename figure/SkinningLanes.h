// The four-lane building blocks of a mesh's frame passes, shared by their SSE2 and AVX copies (the AVX one
// inlines them under its own encoding), and the entry points of both copies. Private to the figure code.
#pragma once

#include "figure/DeformableMesh.h"

#include <cstdint>
#include <immintrin.h>

#if !defined(__SSE2__)
#error "the figure's frame is written for SSE2 (x86 with -msse2, or x86-64)"
#endif

namespace kw {
namespace wv {
namespace skinning {

// The normal pass works on whole groups of eight faces and eight vertices: the AVX copy takes a group at once,
// the SSE2 copy in two halves of four.
constexpr int GroupSize = 8;
static_assert(GroupSize % 4 == 0, "a group is whole halves of four lanes");

inline int groupsOf(int count) {
    return (count + GroupSize - 1) / GroupSize;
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

// The two copies of each pass (SkinningPassesSse2.cpp, SkinningPassesAvx.cpp); the AVX ones only where the
// processor has it.
void deformSse2(DeformableMesh::Vertex* vertices, int count, const int32_t* influences,
                const DeformableMesh::SkinInfluence* skin);
void deformAvx(DeformableMesh::Vertex* vertices, int count, const int32_t* influences,
               const DeformableMesh::SkinInfluence* skin);
void normalsSse2(const char* positions, const int32_t* corners, int faceGroups, float* faceNormals,
                 const int32_t* rowEnds, const int32_t* faces, int vertexGroups, const Light& light,
                 DeformableMesh::Vertex* vertices);
void normalsAvx(const char* positions, const int32_t* corners, int faceGroups, float* faceNormals,
                const int32_t* rowEnds, const int32_t* faces, int vertexGroups, const Light& light,
                DeformableMesh::Vertex* vertices);

} // namespace skinning
} // namespace wv
} // namespace kw
