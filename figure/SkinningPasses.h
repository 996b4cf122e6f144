// Which encoding a mesh's frame passes run in: the SSE2 copy, which every processor the product supports runs, or
// the AVX copy where the processor and the system have it. Both give the same results to the bit; the owner of a
// scene asks once which one this machine runs best and hands it to every frame.
#pragma once

namespace kw {
namespace wv {

class SkinningPasses {
public:
    // AVX where this processor and system have it, SSE2 otherwise.
    static SkinningPasses fastest();
    // The copy every supported processor runs.
    static SkinningPasses sse2() { return SkinningPasses(false); }

    bool usesAvx() const { return _avx; }

private:
    explicit SkinningPasses(bool avx) : _avx(avx) {}

    bool _avx; // only ever true where the processor has AVX
};

} // namespace wv
} // namespace kw
