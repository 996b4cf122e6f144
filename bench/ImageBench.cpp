// A user's photo on its way to a texture: decoding a 24-megapixel JPEG (6000 × 4000), fitting it into 256 × 256,
// and loading a 256 × 256 texture, each beside the library's own plain decode of the same file in the same run;
// also the smaller 1024 × 768 photo of earlier measurements.
#include "bench/BenchPhotos.h"
#include "figure/Texture.h"
#include "image/Image.h"
#include "image/JPEG.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using kw::bench::photoPath;
using kw::bench::plainDecode;
using kw::bench::ScratchFile;
using kw::bench::scratchPath;
using kw::wv::Image;
using kw::wv::TextureSide;
using kw::wv::JPEG;

namespace {

// A texture as the configuration tool makes it: the big photo fitted into 256 × 256 and saved at quality 75.
const std::string& texturePath() {
    // The static's initialiser runs the lambda on the first call only; later calls return the same
    // path, and the file is removed at exit.
    static ScratchFile file{[] {
        std::string path = scratchPath("texture.jpg");
        std::unique_ptr<Image> photo(JPEG::load(photoPath(6000, 4000).c_str()));
        float scale;
        int offsetX;
        int offsetY;
        // The constructor fills in the scale and offsets; nothing here reads them.
        Image texture(*photo, TextureSide, TextureSide, scale, offsetX, offsetY);
        JPEG::save(texture, path.c_str(), 75);
        return path;
    }()};
    return file.path;
}

// Decodes at full size first and fits afterwards, so the whole photo stays in memory until the
// function returns.
void loadAndFit(const char* path) {
    std::unique_ptr<Image> photo(JPEG::load(path));
    float scale;
    int offsetX;
    int offsetY;
    Image fitted(*photo, TextureSide, TextureSide, scale, offsetX, offsetY);
    benchmark::DoNotOptimize(fitted.getPixels());
}

void BM_LibjpegDecode6000x4000(benchmark::State& state) {
    // Asked for before the loop, so that painting and saving the photo on first use is not timed;
    // later benchmarks reuse the file.
    const std::string& path = photoPath(6000, 4000);
    for (auto _ : state) {
        plainDecode(path.c_str());
    }
}

void BM_JpegLoad6000x4000(benchmark::State& state) {
    const std::string& path = photoPath(6000, 4000);
    for (auto _ : state) {
        // The image is freed at the end of each iteration, so the time includes releasing its
        // pixels as well as decoding them.
        std::unique_ptr<Image> image(JPEG::load(path.c_str()));
        benchmark::DoNotOptimize(image.get());
    }
}

void BM_JpegLoadAndFit6000x4000Into256(benchmark::State& state) {
    const std::string& path = photoPath(6000, 4000);
    for (auto _ : state) {
        loadAndFit(path.c_str());
    }
}

// The same fit from a decode that the library reduces on the way (JPEG::loadFitted).
void BM_JpegLoadFitted6000x4000Into256(benchmark::State& state) {
    const std::string& path = photoPath(6000, 4000);
    for (auto _ : state) {
        float scale;
        int offsetX;
        int offsetY;
        // The result comes back already fitted, so there is no separate full-size image here as
        // there is in loadAndFit; both start from the same file.
        std::unique_ptr<Image> fitted(JPEG::loadFitted(path.c_str(), TextureSide, TextureSide, scale, offsetX, offsetY));
        benchmark::DoNotOptimize(fitted->getPixels());
    }
}

void BM_LibjpegDecodeTexture256(benchmark::State& state) {
    // The first call decodes and fits the 24-megapixel photo to make the texture, which must stay
    // outside the timed loop.
    const std::string& path = texturePath();
    for (auto _ : state) {
        plainDecode(path.c_str());
    }
}

void BM_JpegLoadTexture256(benchmark::State& state) {
    const std::string& path = texturePath();
    for (auto _ : state) {
        std::unique_ptr<Image> image(JPEG::load(path.c_str()));
        benchmark::DoNotOptimize(image.get());
    }
}

void BM_JpegLoad1024x768(benchmark::State& state) {
    const std::string& path = photoPath(1024, 768);
    for (auto _ : state) {
        std::unique_ptr<Image> image(JPEG::load(path.c_str()));
        benchmark::DoNotOptimize(image.get());
    }
}

void BM_Fit1024x768Into256(benchmark::State& state) {
    // Decoded once, ahead of the loop: each iteration fits the same pixels again, and the time is
    // that of the fit without the decode.
    std::unique_ptr<Image> photo(JPEG::load(photoPath(1024, 768).c_str()));
    for (auto _ : state) {
        float scale;
        int offsetX;
        int offsetY;
        Image fitted(*photo, TextureSide, TextureSide, scale, offsetX, offsetY);
        benchmark::DoNotOptimize(fitted.getPixels());
    }
}

void BM_JpegLoadAndFit1024x768Into256(benchmark::State& state) {
    // Covers in one figure what the two benchmarks above measure apart, the load and the fit, plus
    // the release of both images.
    const std::string& path = photoPath(1024, 768);
    for (auto _ : state) {
        loadAndFit(path.c_str());
    }
}

// Benchmarks run in the order they are registered, so the plain decode's time is printed just
// ahead of the loads it is compared with.
BENCHMARK(BM_LibjpegDecode6000x4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoad6000x4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoadAndFit6000x4000Into256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoadFitted6000x4000Into256)->Unit(benchmark::kMillisecond);
// A 256 × 256 texture has 65,536 pixels against the photo's 24,000,000, about 366 times fewer,
// hence the finer unit.
BENCHMARK(BM_LibjpegDecodeTexture256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JpegLoadTexture256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JpegLoad1024x768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fit1024x768Into256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoadAndFit1024x768Into256)->Unit(benchmark::kMillisecond);

} // namespace
