// "New Picture" with a 24-megapixel camera photograph: the whole step the user waits for (the library's copy of
// the photograph, decode, the letterboxed texture, the cropper's display picture and its first cropped texture),
// beside a plain libjpeg decode of the same file.
#include "app/Library.h"
#include "config_tool/ConfigurationTool.h"
#include "config_tool/CropGeometry.h"
#include "config_tool/CropPicture.h"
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
#include <utility>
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

// The window's image cropper without its window: the same decoding, placement and crops (CropPicture), its display
// picture copied as the window copies it into the bitmap it paints, and the rebuild pending from the start that the
// first flush does.
class DisplayCropper : public kw::wv::PictureCropper {
public:
    ConfigurationTool* tool = nullptr;

    void load(const String& path) override {
        forgetPicture();
        if (_picture.decode(path.getText(), Size, Size)) {
            showDecoded();
        }
    }
    void show(const String& path, kw::wv::CropPicture& picture) override {
        if (!picture.isFor(Size, Size)) {
            load(path);
            return;
        }
        forgetPicture();
        _picture = std::move(picture);
        showDecoded();
    }
    void clear(const kw::Color&) override {}
    void resetCrop() override {}
    void setCrop(int x1, int y1, int x2, int y2) override { _square = _picture.squareOf(x1, y1, x2, y2); }
    void getCrop(int& x1, int& y1, int& x2, int& y2) const override { _picture.cornersOf(_square, x1, y1, x2, y2); }
    bool isChanged() const override { return false; }
    void setChanged(bool) override {}
    bool isEditable() const override { return true; }
    void setEditable(bool) override {}
    void flush() override {
        if (!_dirty) return;
        if (!_picture.isEmpty()) {
            _cropped.reset(_picture.crop(_square));
            tool->imageCropped(true, _cropped.get());
        }
        _dirty = false;
    }

private:
    static const int Size = 256;

    void forgetPicture() {
        _picture = kw::wv::CropPicture();
        _cropped.reset();
        _display.reset();
    }
    void showDecoded() {
        const Image& shown = _picture.getShown();
        _display.reset(new Image());
        _display->crop(shown, 0, 0, shown.getWidth() - 1, shown.getHeight() - 1);
        _picture.releaseShown();
    }

    kw::wv::CropPicture _picture;
    std::unique_ptr<Image> _display;
    std::unique_ptr<Image> _cropped;
    kw::wv::CropSquare _square = kw::wv::CropSquare::initial(Size, Size);
    bool _dirty = true;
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
