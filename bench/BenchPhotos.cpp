/*
 * Paints a synthetic picture, saves it as a JPEG under a name built from its size and quality, and
 * remembers it in a list that lives until the program ends. A repeated request finds its name in
 * that list and skips the painting. Destroying the list at exit runs each entry's destructor,
 * which deletes the file. The plain decode shares none of this state and works on any path it is
 * given.
 */
#include "bench/BenchPhotos.h"

#include "image/Image.h"
#include "image/JPEG.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace kw::bench {

using wv::Image;
using wv::JPEG;

namespace {

// A photo-like synthetic picture: smooth gradients, a checker of edges and a little grain, so that the entropy
// decoder has real work as with a camera's picture.
void paintPhoto(Image& image) {
    int w = image.getWidth();
    int h = image.getHeight();
    unsigned char* px = image.getPixels();
    // A fixed seed gives the same grain in every run, so timings compare like with like.
    std::uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, px += 4) {
            noise = noise * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so the grain is -8 to 7.
            int grain = static_cast<int>(noise >> 28) - 8;
            // Integer division makes 16 × 12 cells, alternating 0 and 60; at 6000 wide, a cell is
            // 375 pixels across.
            int checker = ((x * 16 / w + y * 12 / h) % 2) * 60;
            // Without the clamp a dark pixel would wrap: 0 with a grain of -8 would be stored as
            // 248.
            px[0] = static_cast<unsigned char>(std::min(255, std::max(0, x * 200 / w + grain + checker / 2)));
            px[1] = static_cast<unsigned char>(std::min(255, std::max(0, y * 180 / h + grain)));
            px[2] = static_cast<unsigned char>(std::min(255, std::max(0, checker + ((x ^ y) & 63) + grain)));
            px[3] = 255;
        }
    }
}

} // namespace

std::string scratchPath(const char* name) {
    // The process id keeps programs running at the same time from sharing a file.
    return (std::filesystem::temp_directory_path() / ("zt_bench_" + std::to_string(getpid()) + "_" + name)).string();
}

ScratchFile::~ScratchFile() { std::remove(path.c_str()); }

const std::string& photoPath(int w, int h, int quality) {
    // Entries are held by pointer so that a returned reference stays valid when the vector grows.
    static std::vector<std::unique_ptr<ScratchFile>> files;
    const std::string path =
        scratchPath((std::to_string(w) + "x" + std::to_string(h) + "q" + std::to_string(quality) + ".jpg").c_str());
    for (const auto& f : files) {
        if (f->path == path) {
            return f->path;
        }
    }
    files.emplace_back(new ScratchFile{path});
    Image image(w, h);
    paintPhoto(image);
    JPEG::save(image, path.c_str(), quality);
    return files.back()->path;
}

// The library alone: the header, the default colour output, every scanline into one reused row.
void plainDecode(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    jpeg_decompress_struct codec;
    jpeg_error_mgr errors;
    // The standard handler ends the program on a fatal decoding error, so no error path returns
    // here.
    codec.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&codec);
    jpeg_stdio_src(&codec, file);
    jpeg_read_header(&codec, TRUE);
    jpeg_start_decompress(&codec);
    // The row's width is known only after decompression has started; the codec's image pool owns
    // the row.
    JSAMPARRAY row = (*codec.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&codec), JPOOL_IMAGE,
                                                 codec.output_width * codec.output_components, 1);
    while (codec.output_scanline < codec.output_height) {
        jpeg_read_scanlines(&codec, row, 1);
    }
    // Read before the finish call, which releases the image pool and the row with it.
    benchmark::DoNotOptimize(row[0][0]);
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    std::fclose(file);
}

} // namespace kw::bench
