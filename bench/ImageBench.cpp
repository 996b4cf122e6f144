// A user's photo on its way to a texture: decoding a 1024 × 768 JPEG and fitting it into 256 × 256.
#include "image/Image.h"
#include "image/JPEG.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

using kw::wv::Image;
using kw::wv::JPEG;

namespace {

// A photo-like synthetic picture: smooth gradients with some texture, saved once per process.
const std::string& photoPath() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "zt_bench_photo.jpg").string();
        Image image(1024, 768);
        unsigned char* px = image.getPixels();
        for (int y = 0; y < 768; ++y) {
            for (int x = 0; x < 1024; ++x, px += 4) {
                px[0] = static_cast<unsigned char>(x / 4);
                px[1] = static_cast<unsigned char>(y / 3);
                px[2] = static_cast<unsigned char>(((x / 16 + y / 16) % 2) * 120 + (x ^ y) % 64);
                px[3] = 255;
            }
        }
        JPEG::save(image, p.c_str(), 75);
        return p;
    }();
    return path;
}

void BM_JpegLoad1024x768(benchmark::State& state) {
    const std::string& path = photoPath();
    for (auto _ : state) {
        std::unique_ptr<Image> image(JPEG::load(path.c_str()));
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK(BM_JpegLoad1024x768)->Unit(benchmark::kMillisecond);

void BM_Fit1024x768Into256(benchmark::State& state) {
    std::unique_ptr<Image> photo(JPEG::load(photoPath().c_str()));
    for (auto _ : state) {
        float scale;
        int offsetX;
        int offsetY;
        Image fitted(*photo, 256, 256, scale, offsetX, offsetY);
        benchmark::DoNotOptimize(fitted.getPixels());
    }
}
BENCHMARK(BM_Fit1024x768Into256)->Unit(benchmark::kMillisecond);

void BM_JpegLoadAndFit1024x768Into256(benchmark::State& state) {
    const std::string& path = photoPath();
    for (auto _ : state) {
        std::unique_ptr<Image> photo(JPEG::load(path.c_str()));
        float scale;
        int offsetX;
        int offsetY;
        Image fitted(*photo, 256, 256, scale, offsetX, offsetY);
        benchmark::DoNotOptimize(fitted.getPixels());
    }
}
BENCHMARK(BM_JpegLoadAndFit1024x768Into256)->Unit(benchmark::kMillisecond);

} // namespace
