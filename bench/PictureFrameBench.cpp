// One frame of a figure: PictureFrame::update (deformation, normals, vertex colours) for a cylinder skinned to a
// chain of 16 bones while a clip drives every bone, at 3000 and 30000 vertices; also each stage of the frame on
// its own, the animation system's update that the scene runs after it, and the loading of the figure. Times are
// reported per vertex (ns_per_vertex); allocations per frame are a counter too.
#include "animation/AnimationSystem.h"
#include "description/PictureFrameDescription.h"
#include "figure/DeformableMesh.h"
#include "figure/MeshFileWriter.h"
#include "figure/MotionFileReader.h"
#include "figure/MotionFileWriter.h"
#include "figure/PictureFrame.h"
#include "foundation/Clock.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace kw {
namespace wv {
namespace {

const int Bones = 16;
const int Segments = 50; // rings × 50 vertices: 60 rings make 3000, 600 make 30000
const float BoneLength = 0.1f;
const float Radius = 0.1f;
// The chain is centred on the origin: the mesh format holds coordinates within ±1 only, and a vertex clamped
// there would flatten its faces to no area, which skips their normalisation and flatters the frame time.
const float Bottom = -0.5f * Bones * BoneLength;
// A capsule's weight reaches just past the middle of its neighbours: a vertex on the cylinder (0.1 from the axis)
// is pulled by its own bone and the nearer neighbour, two influences as in a usual skinned figure.
const float Outer = 0.112f;

void writeSkeleton(const char* fileName) {
    std::ofstream out(fileName, std::ios::binary);
    for (int i = 0; i < Bones; ++i) {
        float y0 = Bottom + i * BoneLength, y1 = Bottom + (i + 1) * BoneLength;
        out << "BONE b" << i << " { POSITION ( 0 " << y0 << " 0 ) ENDPOSITION ( 0 " << y1 << " 0 ) "
            << "CAPSULE ( 0 " << y0 << " 0 ) ( 0 " << y1 << " 0 ) 0.05 " << Outer << " 1\n";
    }
    for (int i = 0; i < Bones; ++i) {
        out << "}\n";
    }
}

void writeMesh(const char* fileName, int rings) {
    MeshFileWriter writer;
    writer.beginMesh("body", "skin");
    for (int r = 0; r < rings; ++r) {
        float y = Bottom + Bones * BoneLength * r / (rings - 1);
        for (int s = 0; s < Segments; ++s) {
            float a = 6.2831853f * s / Segments;
            writer.addVertex(Vector3f(Radius * std::cos(a), y, Radius * std::sin(a)));
            writer.addTexCoord(static_cast<float>(s) / Segments, static_cast<float>(r) / (rings - 1));
        }
    }
    for (int r = 0; r + 1 < rings; ++r) {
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

// The files of one figure size, in a folder of their own for as long as the program runs.
class FigureFiles {
public:
    explicit FigureFiles(int rings) {
        _dir = std::filesystem::temp_directory_path() /
               ("zt-bench-picture-frame-" + std::to_string(getpid()) + "-" + std::to_string(rings));
        std::filesystem::create_directories(_dir);
        writeSkeleton((_dir / "bench.skel").string().c_str());
        writeMesh((_dir / "bench.mesh").string().c_str(), rings);
        writeMotion((_dir / "sway").string().c_str());
    }
    ~FigureFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }

    // The folder the figure's files are read in, as the product reads them in the library's.
    const std::filesystem::path& getDir() const { return _dir; }

private:
    std::filesystem::path _dir;
};

const FigureFiles& figureFiles(int rings) {
    static std::map<int, std::unique_ptr<FigureFiles>> files;
    std::unique_ptr<FigureFiles>& entry = files[rings];
    if (!entry) {
        entry.reset(new FigureFiles(rings));
    }
    return *entry;
}

class Figure {
public:
    explicit Figure(int rings) {
        _description.setName("bench");
        _description.setSkeletonFile("bench.skel");
        _description.setMeshFile("bench.mesh");
        _description.addMaterialColor("skin", Color{200, 150, 120, 255});
        _description.appendAnimation("sway", 1.0f);
        Clock::setTestTime(1000000);
        _description.load(&_system, String(figureFiles(rings).getDir().string().c_str()), PictureFrame::build);
        _frame = _description.getPictureFrame();
        _frame->update(1000.0f, _passes); // binds the clip, which then plays through the whole run
    }
    ~Figure() {
        _description.unload();
        Clock::clearTestTime();
    }

    DeformableMesh* mesh() const { return _frame->getMeshes()[0]; }

    // What the screensaver's scene runs on this machine.
    const SkinningPasses _passes = SkinningPasses::fastest();
    PictureFrame* _frame;
    AnimationSystem _system;

private:
    PictureFrameDescription _description;
};

double influencesPerVertex(const DeformableMesh& mesh) {
    long influences = 0;
    for (int i = 0; i < mesh.getVertexCount(); ++i) {
        influences += mesh.getInfluenceCount(i);
    }
    return static_cast<double>(influences) / mesh.getVertexCount();
}

void reportPerVertex(benchmark::State& state, int vertices) {
    state.counters["vertices"] = vertices;
    state.counters["ns_per_vertex"] = benchmark::Counter(
        vertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

int verticesOf(benchmark::State& state) { return static_cast<int>(state.range(0)) * Segments; }

// The clip time moves on every frame, so every frame poses the bones anew.
float nextTime(float t) {
    t += 0.02f;
    return t > 1500.0f ? 1000.0f : t;
}

void runFrames(benchmark::State& state, bool withSystem) {
    Figure figure(static_cast<int>(state.range(0)));
    float t = 1000.0f;
    kw::test::AllocationCounter allocations;
    for (auto _ : state) {
        t = nextTime(t);
        if (withSystem) {
            figure._system.update(t);
        }
        figure._frame->update(t, figure._passes);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations.getCount()), benchmark::Counter::kAvgIterations);
    state.counters["influences_per_vertex"] = influencesPerVertex(*figure.mesh());
    reportPerVertex(state, verticesOf(state));
}

void BM_PictureFrameUpdate(benchmark::State& state) { runFrames(state, false); }
void BM_PictureFrameUpdateWithAnimationSystem(benchmark::State& state) { runFrames(state, true); }

// The stages alone, on a figure posed away from its rest pose by a few frames.
Figure& posedFigure(int rings) {
    static std::map<int, std::unique_ptr<Figure>> figures;
    std::unique_ptr<Figure>& entry = figures[rings];
    if (!entry) {
        entry.reset(new Figure(rings));
        for (float t = 1000.0f; t < 1003.0f; t += 0.5f) {
            entry->_system.update(t);
            entry->_frame->update(t, entry->_passes);
        }
    }
    return *entry;
}

// The stages in the copy this machine runs, and (the ...Sse2 ones) in the copy every processor runs.
void deformWith(benchmark::State& state, bool sse2) {
    Figure& figure = posedFigure(static_cast<int>(state.range(0)));
    DeformableMesh* mesh = figure.mesh();
    const SkinningPasses passes = sse2 ? SkinningPasses::sse2() : figure._passes;
    for (auto _ : state) {
        mesh->deform(passes);
        benchmark::ClobberMemory();
    }
    reportPerVertex(state, verticesOf(state));
}

void normalsWith(benchmark::State& state, bool sse2) {
    Figure& figure = posedFigure(static_cast<int>(state.range(0)));
    DeformableMesh* mesh = figure.mesh();
    const SkinningPasses passes = sse2 ? SkinningPasses::sse2() : figure._passes;
    for (auto _ : state) {
        mesh->computeNormals(passes);
        benchmark::ClobberMemory();
    }
    reportPerVertex(state, verticesOf(state));
}

void BM_Deform(benchmark::State& state) { deformWith(state, false); }
void BM_DeformSse2(benchmark::State& state) { deformWith(state, true); }
void BM_ComputeNormals(benchmark::State& state) { normalsWith(state, false); }
void BM_ComputeNormalsSse2(benchmark::State& state) { normalsWith(state, true); }

void BM_ComputeVertexColors(benchmark::State& state) {
    DeformableMesh* mesh = posedFigure(static_cast<int>(state.range(0))).mesh();
    for (auto _ : state) {
        mesh->computeVertexColors();
        benchmark::ClobberMemory();
    }
    reportPerVertex(state, verticesOf(state));
}

// Skeleton, mesh, weights and clip: what starting a figure costs before its first frame.
void BM_FigureLoad(benchmark::State& state) {
    int rings = static_cast<int>(state.range(0));
    figureFiles(rings);
    for (auto _ : state) {
        Figure figure(rings);
        benchmark::DoNotOptimize(figure._frame);
    }
    state.counters["vertices"] = verticesOf(state);
}

BENCHMARK(BM_PictureFrameUpdate)->Arg(60)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Deform)->Arg(60)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeformSse2)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeNormals)->Arg(60)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeNormalsSse2)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeVertexColors)->Arg(60)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PictureFrameUpdateWithAnimationSystem)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FigureLoad)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wv
} // namespace kw
