// The first frame, converted by the component to straight (not premultiplied) blue, green, red and alpha, is copied
// into the image's rows in one call and then laid on white in place: no second copy of the picture is made.
#include "config_tool/WicPictureDecoder.h"

#include "foundation/Util.h"
#include "image/Image.h"

#include <memory>
#include <vector>

#include <windows.h>
#include <wincodec.h>

namespace kw::wv {

namespace {

// Releases a COM interface when it goes out of scope.
template <class T> struct Com {
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

Image* decodeFirstFrame(IWICImagingFactory* factory, const wchar_t* fileName) {
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    UINT width = 0;
    UINT height = 0;
    if (FAILED(factory->CreateDecoderFromFilename(fileName, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.out())) ||
        FAILED(decoder->GetFrame(0, frame.out())) || FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&width, &height))) {
        return nullptr;
    }
    if (width == 0 || height == 0 || static_cast<long long>(width) * height > MaxWholePicturePixels) {
        return nullptr;
    }
    std::unique_ptr<Image> image(new Image());
    image->allocateUnfilled(static_cast<int>(width), static_cast<int>(height));
    if (image->getPixels() == nullptr) {
        return nullptr;
    }
    const UINT stride = width * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, image->getPixels()))) {
        return nullptr;
    }
    layOnWhite(*image, true);
    return image.release();
}

} // namespace

Image* WicPictureDecoder::decode(const char* fileName) const {
    const int length = MultiByteToWideChar(CP_ACP, 0, fileName, -1, nullptr, 0);
    if (length <= 0) {
        return nullptr;
    }
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide.data(), length);
    // The dialog's thread may or may not have COM already; either way this call's share is given back.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Image* image = nullptr;
    {
        Com<IWICImagingFactory> factory;
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                       reinterpret_cast<void**>(factory.out())))) {
            image = decodeFirstFrame(factory.p, wide.data());
        } else {
            Util::printf("No imaging component for \"%s\"\n", fileName);
        }
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return image;
}

} // namespace kw::wv
