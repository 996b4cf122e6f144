// One frame of a figure: PictureFrame::update (deformation, normals, vertex colours) for a cylinder of 3000
// vertices skinned to a chain of 16 bones while a clip drives every bone; also with the animation system's
// update that the scene runs after it. Allocations per frame are reported as a counter.
#include "animation/AnimationSystem.h"
#include "description/PictureFrameDescription.h"
#include "figure/MeshFileWriter.h"
#include "figure/MotionFileReader.h"
#include "figure/MotionFileWriter.h"
#include "figure/PictureFrame.h"
#include "foundation/Clock.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kw {
namespace wv {
namespace {

const int Bones = 16;
const int Rings = 60;
const int Segments = 50; // 60 × 50 = 3000 vertices
const float BoneLength = 0.1f;
const float Radius = 0.1f;

void writeSkeleton(const char* fileName) {
    std::ofstream out(fileName, std::ios::binary);
    for (int i = 0; i < Bones; ++i) {
        float y0 = i * BoneLength, y1 = (i + 1) * BoneLength;
        out << "BONE b" << i << " { POSITION ( 0 " << y0 << " 0 ) ENDPOSITION ( 0 " << y1 << " 0 ) "
            << "CAPSULE ( 0 " << y0 << " 0 ) ( 0 " << y1 << " 0 ) 0.05 0.15 1\n";
    }
    for (int i = 0; i < Bones; ++i) {
        out << "}\n";
    }
}

void writeMesh(const char* fileName) {
    MeshFileWriter writer;
    writer.beginMesh("body", "skin");
    for (int r = 0; r < Rings; ++r) {
        float y = Bones * BoneLength * r / (Rings - 1);
        for (int s = 0; s < Segments; ++s) {
            float a = 6.2831853f * s / Segments;
            writer.addVertex(Vector3f(Radius * std::cos(a), y, Radius * std::sin(a)));
            writer.addTexCoord(static_cast<float>(s) / Segments, static_cast<float>(r) / (Rings - 1));
        }
    }
    for (int r = 0; r + 1 < Rings; ++r) {
        for (int s = 0; s < Segments; ++s) {
            int a = r * Segments + s, b = r * Segments + (s + 1) % Segments;
            writer.addTriangle(a, a + Segments, b);
            writer.addTriangle(b, a + Segments, b + Segments);
        }
    }
    writer.write(fileName, false);
}

// Every bone sways about Z and X for ten minutes, a key every half second.
void writeMotion(const char* fileName) {
    MotionFileWriter writer;
    for (int i = 0; i < Bones; ++i) {
        writer.beginTrack(("b" + std::to_string(i)).c_str(), MotionFileReader::Rotation);
        for (int k = 0; k <= 1200; ++k) {
            float phase = 0.5f * k + 0.3f * i;
            writer.addRotationKey(0.5f * k, 0.2f * std::sin(phase), 0.0f, 0.3f * std::cos(phase));
        }
    }
    writer.beginTrack("b0", MotionFileReader::Position);
    writer.addPositionKey(0.0f, Vector3f(0, 0, 0));
    writer.addPositionKey(600.0f, Vector3f(0, 0.5f, 0));
    writer.write(fileName);
}

class Figure {
public:
    Figure() {
        _previous = std::filesystem::current_path();
        _dir = std::filesystem::temp_directory_path() / "zt-bench-picture-frame";
        std::filesystem::create_directories(_dir);
        std::filesystem::current_path(_dir);
        writeSkeleton("bench.skel");
        writeMesh("bench.mesh");
        writeMotion("sway");
        _description.setName("bench");
        _description.setSkeletonFile("bench.skel");
        _description.setMeshFile("bench.mesh");
        _description.addMaterialColor("skin", Color{200, 150, 120, 255});
        _description.appendAnimation("sway", 1.0f);
        Clock::setTestTime(1000000);
        _description.load(&_system, PictureFrame::build);
        _frame = _description.getPictureFrame();
        _frame->update(1000.0f); // binds the clip, which then plays through the whole run
    }
    ~Figure() {
        _description.unload();
        Clock::clearTestTime();
        std::filesystem::current_path(_previous);
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }

    PictureFrame* _frame;
    AnimationSystem _system;

private:
    std::filesystem::path _previous;
    std::filesystem::path _dir;
    PictureFrameDescription _description;
};

void runFrames(benchmark::State& state, bool withSystem) {
    Figure figure;
    float t = 1000.0f;
    kw::test::AllocationCounter allocations;
    for (auto _ : state) {
        t += 0.02f;
        if (t > 1500.0f) {
            t = 1000.0f;
        }
        if (withSystem) {
            figure._system.update(t);
        }
        figure._frame->update(t);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations.getCount()), benchmark::Counter::kAvgIterations);
    state.counters["vertices"] = Rings * Segments;
}

void BM_PictureFrameUpdate(benchmark::State& state) { runFrames(state, false); }
void BM_PictureFrameUpdateWithAnimationSystem(benchmark::State& state) { runFrames(state, true); }

BENCHMARK(BM_PictureFrameUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PictureFrameUpdateWithAnimationSystem)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace wv
} // namespace kw
