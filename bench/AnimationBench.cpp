// Hot paths of the animation engine: one figure's frame update while two clips overlap, and the key
// lookup of a long motion track.
#include "animation/AnimationSystem.h"
#include "animation/LinearFunction.h"
#include "animation/PiecewiseFunction.h"
#include "tests/support/BoneClips.h"

#include <benchmark/benchmark.h>

using kw::Quatf;
using kw::Vector3f;
using kw::test::addBoneVariables;
using kw::test::makeClip;
using namespace kw::wv;

// 16 bones = 32 variables, both clips bound and overlapping for the whole measured stretch.
static void BM_AnimationSystemUpdate(benchmark::State& state) {
    const int bones = 16;
    Quatf rotations[bones];
    Vector3f positions[bones];
    Animation* a = makeClip("a", bones, 31);
    Animation* b = makeClip("b", bones, 31);
    {
        // The inner block destroys the system before the clips are deleted below, so it never
        // outlives the clips it was given by pointer.
        AnimationSystem system;
        system.addAnimation(a);
        system.addAnimation(b);
        addBoneVariables(system, "dancer", bones, rotations, positions);
        float end = 0.0f;
        system.bind("dancer", "a", 0.0f, 1.0f, nullptr, end);
        system.bind("dancer", "b", 1.0f, 1.0f, nullptr, end);
        float t = 2.0f;
        for (auto _ : state) {
            system.update(t);
            t += 0.02f;
            // Time starts after both bind times (0 and 1) and goes back to 2 once past 29, so a
            // run of any length replays the same stretch.
            if (t > 29.0f) {
                t = 2.0f;
            }
            benchmark::DoNotOptimize(rotations[0]);
            benchmark::DoNotOptimize(positions[0]);
        }
    }
    delete a;
    delete b;
}
BENCHMARK(BM_AnimationSystemUpdate);

static void BM_AnimationPiecewiseEvaluate(benchmark::State& state) {
    PiecewiseFunction<Quatf> track;
    Quatf previous;
    for (int k = 1; k <= 1000; k++) {
        Quatf q;
        q.fromEuler(0.01f * k, 0.02f * k, 0.0f);
        // Piece k runs from k - 1 to k and starts at the rotation where the piece before it ended,
        // so the track has no gap or jump: piece 1 covers 0 to 1, piece 1000 covers 999 to 1000.
        track.append(new LinearFunction<Quatf>(k - 1.0f, previous, static_cast<float>(k), q));
        previous = q;
    }
    track.buildSearchTree();
    float t = 0.0f;
    Quatf out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.evaluate(t, out));
        t += 0.731f;
        // Subtracting the length instead of restarting at 0 keeps the overshoot (1000.5 becomes
        // 0.5), so the next pass asks for other times.
        if (t > 1000.0f) {
            t -= 1000.0f;
        }
    }
}
BENCHMARK(BM_AnimationPiecewiseEvaluate);
