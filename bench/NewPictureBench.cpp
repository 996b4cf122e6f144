// "New Picture" with a 24-megapixel camera photograph: the whole step the user waits for (the library's copy of
// the photograph, decode, the letterboxed texture, the cropper's display picture and its first cropped texture),
// beside a plain libjpeg decode of the same file.
#include "app/Library.h"
#include "config_tool/ConfigurationTool.h"
#include "config_tool/CropGeometry.h"
#include "description/TextureDescription.h"
#include "image/Image.h"
#include "image/JPEG.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using kw::String;
using kw::wv::ConfigurationTool;
using kw::wv::Image;
using kw::wv::JPEG;
using kw::wv::Library;

namespace {

const int PhotoWidth = 6000;
const int PhotoHeight = 4000;

// A camera-like picture: broad gradients under fine noise, so that the file is as dense as a real photograph's.
const std::string& photoPath() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "zt_bench_24mp.jpg").string();
        if (std::filesystem::exists(p)) return p;
        Image image(PhotoWidth, PhotoHeight);
        unsigned char* px = image.getPixels();
        unsigned noise = 12345;
        for (int y = 0; y < PhotoHeight; ++y) {
            for (int x = 0; x < PhotoWidth; ++x, px += 4) {
                noise = noise * 1103515245u + 12345u;
                const int n = static_cast<int>((noise >> 16) & 31) - 16;
                px[0] = static_cast<unsigned char>(std::min(255, std::max(0, x * 255 / PhotoWidth + n)));
                px[1] = static_cast<unsigned char>(std::min(255, std::max(0, y * 255 / PhotoHeight + n)));
                px[2] = static_cast<unsigned char>(std::min(255, std::max(0, ((x / 97 + y / 61) % 7) * 30 + n)));
                px[3] = 255;
            }
        }
        JPEG::save(image, p.c_str(), 92);
        return p;
    }();
    return path;
}

void BM_PlainLibjpegDecode24MP(benchmark::State& state) {
    const std::string& path = photoPath();
    std::vector<unsigned char> row;
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        row.resize(static_cast<size_t>(info.output_width) * info.output_components);
        JSAMPROW rows[1] = {row.data()};
        while (info.output_scanline < info.output_height) {
            jpeg_read_scanlines(&info, rows, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(BM_PlainLibjpegDecode24MP)->Unit(benchmark::kMillisecond);

// The dialog answers the open-file dialog with the photograph.
class PhotoChooser : public kw::wv::ConfigurationView {
public:
    bool chooseJPEGFile(const String&, String& path) override {
        path = String(photoPath().c_str());
        return true;
    }
};

// What the image cropper does with a new picture: its display picture fitted into the control, and at the first
// flush the cropped square handed to the tool.
class DisplayCropper : public kw::wv::PictureCropper {
public:
    ConfigurationTool* tool = nullptr;

    // As the window's cropper does: a reduced decoding with enough detail for the smallest square, fitted into the
    // control, with the placement kept in the photograph's own pixels as well.
    void load(const String& path) override {
        int fullWidth = 0;
        int fullHeight = 0;
        _source.reset(JPEG::loadForFit(path.getText(), 256 * kw::wv::CropSourceDetail, 256 * kw::wv::CropSourceDetail,
                                       fullWidth, fullHeight));
        if (_source) {
            _display.reset(new Image(*_source, 256, 256, _sourcePlacement.scale, _sourcePlacement.offsetX,
                                     _sourcePlacement.offsetY));
            _photoPlacement = kw::wv::photoPlacement(_sourcePlacement, _source->getWidth(), fullWidth);
        }
        _dirty = true;
    }
    void clear(const kw::Color&) override {}
    void resetCrop() override {}
    void setCrop(int x1, int y1, int x2, int y2) override {
        _x1 = x1;
        _y1 = y1;
        _x2 = x2;
        _y2 = y2;
    }
    void getCrop(int& x1, int& y1, int& x2, int& y2) const override {
        x1 = _x1;
        y1 = _y1;
        x2 = _x2;
        y2 = _y2;
    }
    bool isChanged() const override { return false; }
    void setChanged(bool) override {}
    bool isEditable() const override { return true; }
    void setEditable(bool) override {}
    void flush() override {
        if (!_dirty || !_source) return;
        const kw::wv::CropSquare square = kw::wv::squareFromSource(_photoPlacement, _x1, _y1, _x2, _y2);
        std::unique_ptr<Image> cropped(kw::wv::cropPicture(*_source, _sourcePlacement, square));
        tool->imageCropped(true, cropped.get());
        _dirty = false;
    }

private:
    std::unique_ptr<Image> _source;
    std::unique_ptr<Image> _display;
    kw::wv::PicturePlacement _sourcePlacement;
    kw::wv::PicturePlacement _photoPlacement;
    int _x1 = 0, _y1 = 0, _x2 = 0, _y2 = 0;
    bool _dirty = false;
};

void BM_NewPicture24MP(benchmark::State& state) {
    photoPath();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zt_bench_library";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Library library;
        PhotoChooser view;
        library.workingDirectory = String(folder.string().c_str());
        ConfigurationTool tool(library, view, [](int) {});
        DisplayCropper cropper;
        cropper.tool = &tool;
        tool.setCropper(&cropper);
        state.ResumeTiming();

        tool.newPicture();

        state.PauseTiming();
        kw::deleteValues(library.textures);
        library.textureList.setCount(0);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_NewPicture24MP)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
