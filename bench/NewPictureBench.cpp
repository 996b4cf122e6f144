// "New Picture" with a 24-megapixel camera photograph: the whole step the user waits for (the library's copy of
// the photograph, decode, the letterboxed texture, the cropper's display picture and its first cropped texture),
// beside a plain libjpeg decode of the same file; the same photograph stored on its side as a phone stores it (with
// the EXIF orientation that stands it upright), and as a PNG file decoded whole (libpng standing in for the
// system's imaging component) and kept as a JPEG file.
#include "library/FileServices.h"
#include "library/Library.h"
#include "bench/BenchPhotos.h"
#include "config_tool/ConfigurationTool.h"
#include "config_tool/CropGeometry.h"
#include "config_tool/CropPicture.h"
#include "description/TextureDescription.h"
#include "image/Image.h"
#include "image/JPEG.h"
#include "image/PictureFile.h"
#include "tests/support/OrientedPhoto.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <fstream>
#include <string>
#include <iterator>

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

// The 24-megapixel photograph as a phone stores it: 4000 x 6000 with orientation 6.
const std::string& sidewaysPhotoPath() {
    static kw::bench::ScratchFile file{kw::bench::scratchPath("sideways.jpg")};
    if (!std::filesystem::exists(file.path)) {
        std::ifstream in(kw::bench::photoPath(4000, 6000, 92), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(file.path, std::ios::binary) << kw::test::withApp1(bytes, kw::test::exifBlock(6));
    }
    return file.path;
}

// The 24-megapixel photograph as a PNG file.
const std::string& pngPath() {
    static kw::bench::ScratchFile file{kw::bench::scratchPath("photo.png")};
    if (!std::filesystem::exists(file.path)) {
        std::unique_ptr<Image> photo(JPEG::load(photoPath().c_str()));
        png_image png = {};
        png.version = PNG_IMAGE_VERSION;
        png.width = static_cast<png_uint_32>(photo->getWidth());
        png.height = static_cast<png_uint_32>(photo->getHeight());
        png.format = PNG_FORMAT_RGBA;
        png.flags = PNG_IMAGE_FLAG_FAST;
        png_image_write_to_file(&png, file.path.c_str(), 0, photo->getPixels(), 0, nullptr);
    }
    return file.path;
}

// The system's imaging component natively: libpng's whole decoding, laid on white as the component's is.
class PngDecoder : public kw::wv::PictureDecoder {
public:
    Image* decode(const char* fileName) const override {
        png_image png = {};
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&png, fileName)) {
            return nullptr;
        }
        png.format = PNG_FORMAT_RGBA;
        std::unique_ptr<Image> image(new Image());
        image->allocateUnfilled(static_cast<int>(png.width), static_cast<int>(png.height));
        if (image->getPixels() == nullptr || !png_image_finish_read(&png, nullptr, image->getPixels(), 0, nullptr)) {
            png_image_free(&png);
            return nullptr;
        }
        kw::wv::layOnWhite(*image, false);
        return image.release();
    }
};

// The dialog answers the open-file dialog with the picture.
class PhotoChooser : public kw::wv::ConfigurationView {
public:
    std::string chosen;
    bool choosePictureFile(const String&, String& path) override {
        path = String(chosen.c_str());
        return true;
    }
};

// The window's image cropper without its window: the same decoding, placement and crops (CropPicture), its display
// picture copied as the window copies it into the bitmap it paints, and the rebuild pending from the start that the
// first flush does.
class DisplayCropper : public kw::wv::PictureCropper {
public:
    ConfigurationTool* tool = nullptr;

    bool load(const String& path, String& failure) override {
        forgetPicture();
        if (!_picture.decode(path.getText(), Size, Size)) {
            failure = _picture.failureText(path.getText());
            return false;
        }
        showDecoded();
        return true;
    }
    bool show(const String& path, kw::wv::CropPicture& picture, String& failure) override {
        if (!picture.isFor(Size, Size)) {
            return load(path, failure);
        }
        forgetPicture();
        _picture = std::move(picture);
        showDecoded();
        return true;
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

// The process's peak of resident memory in megabytes, and its reset to what is resident now (Linux).
double peakResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The peak is that of the New Picture steps alone: the picture's file is written before it is reset.
void runNewPicture(benchmark::State& state, const std::string& picture) {
    PngDecoder decoder;
    resetPeakResident();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zt_bench_library";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Library library;
        kw::wv::FileServices files;
        PhotoChooser view;
        view.chosen = picture;
        library.workingDirectory = String(folder.string().c_str());
        ConfigurationTool tool(library, files, view, [](int) {});
        DisplayCropper cropper;
        cropper.tool = &tool;
        tool.setCropper(&cropper);
        tool.setPictureDecoder(&decoder);
        state.ResumeTiming();

        tool.newPicture();

        state.PauseTiming();
        kw::deleteValues(library.textures);
        library.textureList.setCount(0);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
    state.counters["peak_MB"] = peakResidentMB();
}

void BM_NewPicture24MP(benchmark::State& state) { runNewPicture(state, photoPath()); }
BENCHMARK(BM_NewPicture24MP)->Unit(benchmark::kMillisecond)->Iterations(5);

// A 50-megapixel camera's photograph.
void BM_NewPicture50MP(benchmark::State& state) { runNewPicture(state, kw::bench::photoPath(8660, 5774, 92)); }
BENCHMARK(BM_NewPicture50MP)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NewPicture24MPSideways(benchmark::State& state) { runNewPicture(state, sidewaysPhotoPath()); }
BENCHMARK(BM_NewPicture24MPSideways)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NewPicture24MPPng(benchmark::State& state) { runNewPicture(state, pngPath()); }
BENCHMARK(BM_NewPicture24MPPng)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
