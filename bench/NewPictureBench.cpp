// "New Picture" with a 24-megapixel camera photograph: the whole step the user waits for (the library's copy of
// the photograph, decode, the letterboxed texture, the cropper's display picture and its first cropped texture),
// beside a plain libjpeg decode of the same file.
#include "library/Library.h"
#include "bench/BenchPhotos.h"
#include "config_tool/ConfigurationTool.h"
#include "config_tool/CropGeometry.h"
#include "config_tool/CropPicture.h"
#include "description/TextureDescription.h"
#include "image/Image.h"
#include "image/JPEG.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

using kw::String;
using kw::wv::ConfigurationTool;
using kw::wv::Image;
using kw::wv::JPEG;
using kw::wv::Library;

namespace {

// A camera's 24-megapixel photograph, saved at the quality a camera uses.
const std::string& photoPath() { return kw::bench::photoPath(6000, 4000, 92); }

void BM_PlainLibjpegDecode24MP(benchmark::State& state) {
    const std::string& path = photoPath();
    for (auto _ : state) {
        kw::bench::plainDecode(path.c_str());
    }
}
BENCHMARK(BM_PlainLibjpegDecode24MP)->Unit(benchmark::kMillisecond);

// The dialog answers the open-file dialog with the photograph.
class PhotoChooser : public kw::wv::ConfigurationView {
public:
    bool choosePictureFile(const String&, String& path) override {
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
