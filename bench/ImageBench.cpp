// A user's photo on its way to a texture: decoding a 24-megapixel JPEG (6000 × 4000), fitting it into 256 × 256,
// and loading a 256 × 256 texture, each beside the library's own plain decode of the same file in the same run;
// also the smaller 1024 × 768 photo of earlier measurements.
#include "image/Image.h"
#include "image/JPEG.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

using kw::wv::Image;
using kw::wv::JPEG;

namespace {

std::string scratchPath(const char* name) {
    return (std::filesystem::temp_directory_path() / ("zt_bench_" + std::to_string(getpid()) + "_" + name)).string();
}

// Removes the written photos when the program ends.
struct ScratchFile {
    std::string path;
    ~ScratchFile() { std::remove(path.c_str()); }
};

// A photo-like synthetic picture: smooth gradients, a checker of edges and a little grain, so that the entropy
// decoder has real work as with a camera's picture.
void paintPhoto(Image& image) {
    int w = image.getWidth();
    int h = image.getHeight();
    unsigned char* px = image.getPixels();
    std::uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, px += 4) {
            noise = noise * 1664525u + 1013904223u;
            int grain = static_cast<int>(noise >> 28) - 8;
            int checker = ((x * 16 / w + y * 12 / h) % 2) * 60;
            px[0] = static_cast<unsigned char>(std::min(255, std::max(0, x * 200 / w + grain + checker / 2)));
            px[1] = static_cast<unsigned char>(std::min(255, std::max(0, y * 180 / h + grain)));
            px[2] = static_cast<unsigned char>(std::min(255, std::max(0, checker + ((x ^ y) & 63) + grain)));
            px[3] = 255;
        }
    }
}

const std::string& photoPath(int w, int h) {
    static std::vector<std::unique_ptr<ScratchFile>> files;
    std::string name = std::to_string(w) + "x" + std::to_string(h) + ".jpg";
    for (const auto& f : files) {
        if (f->path == scratchPath(name.c_str())) {
            return f->path;
        }
    }
    files.emplace_back(new ScratchFile{scratchPath(name.c_str())});
    Image image(w, h);
    paintPhoto(image);
    JPEG::save(image, files.back()->path.c_str(), 75);
    return files.back()->path;
}

// A texture as the configuration tool makes it: the big photo fitted into 256 × 256 and saved at quality 75.
const std::string& texturePath() {
    static ScratchFile file{[] {
        std::string path = scratchPath("texture.jpg");
        std::unique_ptr<Image> photo(JPEG::load(photoPath(6000, 4000).c_str()));
        float scale;
        int offsetX;
        int offsetY;
        Image texture(*photo, 256, 256, scale, offsetX, offsetY);
        JPEG::save(texture, path.c_str(), 75);
        return path;
    }()};
    return file.path;
}

// The library alone: the header, the default colour output, every scanline into one reused row.
void plainDecode(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    jpeg_decompress_struct codec;
    jpeg_error_mgr errors;
    codec.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&codec);
    jpeg_stdio_src(&codec, file);
    jpeg_read_header(&codec, TRUE);
    jpeg_start_decompress(&codec);
    JSAMPARRAY row = (*codec.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&codec), JPOOL_IMAGE,
                                                 codec.output_width * codec.output_components, 1);
    while (codec.output_scanline < codec.output_height) {
        jpeg_read_scanlines(&codec, row, 1);
    }
    benchmark::DoNotOptimize(row[0][0]);
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    std::fclose(file);
}

void loadAndFit(const char* path) {
    std::unique_ptr<Image> photo(JPEG::load(path));
    float scale;
    int offsetX;
    int offsetY;
    Image fitted(*photo, 256, 256, scale, offsetX, offsetY);
    benchmark::DoNotOptimize(fitted.getPixels());
}

void BM_LibjpegDecode6000x4000(benchmark::State& state) {
    const std::string& path = photoPath(6000, 4000);
    for (auto _ : state) {
        plainDecode(path.c_str());
    }
}

void BM_JpegLoad6000x4000(benchmark::State& state) {
    const std::string& path = photoPath(6000, 4000);
    for (auto _ : state) {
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
        std::unique_ptr<Image> fitted(JPEG::loadFitted(path.c_str(), 256, 256, scale, offsetX, offsetY));
        benchmark::DoNotOptimize(fitted->getPixels());
    }
}

void BM_LibjpegDecodeTexture256(benchmark::State& state) {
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
    std::unique_ptr<Image> photo(JPEG::load(photoPath(1024, 768).c_str()));
    for (auto _ : state) {
        float scale;
        int offsetX;
        int offsetY;
        Image fitted(*photo, 256, 256, scale, offsetX, offsetY);
        benchmark::DoNotOptimize(fitted.getPixels());
    }
}

void BM_JpegLoadAndFit1024x768Into256(benchmark::State& state) {
    const std::string& path = photoPath(1024, 768);
    for (auto _ : state) {
        loadAndFit(path.c_str());
    }
}

BENCHMARK(BM_LibjpegDecode6000x4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoad6000x4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoadAndFit6000x4000Into256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoadFitted6000x4000Into256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegDecodeTexture256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JpegLoadTexture256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JpegLoad1024x768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fit1024x768Into256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoadAndFit1024x768Into256)->Unit(benchmark::kMillisecond);

} // namespace
