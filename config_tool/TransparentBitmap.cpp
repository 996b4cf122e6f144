// The image is blackened outside the shape once, at load; every draw then clears the shape's area of a copy of the
// window's own pixels and paints the image into it off screen, so the window never shows a half-drawn step.
#include "config_tool/TransparentBitmap.h"

#include "foundation/Util.h"

namespace kw::wv {

void TransparentBitmap::Layer::select(HDC windowContext, HBITMAP b) {
    bitmap = b;
    context = CreateCompatibleDC(windowContext);
    if (context != nullptr && bitmap != nullptr) {
        oldBitmap = SelectObject(context, bitmap);
    }
}

void TransparentBitmap::Layer::release() {
    if (context != nullptr) {
        if (oldBitmap != nullptr) {
            SelectObject(context, oldBitmap);
        }
        DeleteDC(context);
    }
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
    *this = Layer{};
}

TransparentBitmap::TransparentBitmap(HWND window, int imageId, int maskId) : _window(window) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HDC windowContext = GetDC(window);
    _image.select(windowContext, LoadBitmapA(instance, MAKEINTRESOURCEA(imageId)));
    _mask.select(windowContext, LoadBitmapA(instance, MAKEINTRESOURCEA(maskId)));
    if (_image.bitmap == nullptr || _mask.bitmap == nullptr) {
        Util::printf("TransparentBitmap::TransparentBitmap()  Couldn't load bitmap %d or mask %d\n", imageId, maskId);
    }
    BITMAP info;
    if (_image.bitmap != nullptr && GetObjectA(_image.bitmap, sizeof info, &info) != 0) {
        _width = info.bmWidth;
        _height = info.bmHeight;
    }
    _invertedMask.select(windowContext, CreateBitmap(_width, _height, 1, 1, nullptr));
    BitBlt(_invertedMask.context, 0, 0, _width, _height, _mask.context, 0, 0, NOTSRCCOPY);
    BitBlt(_image.context, 0, 0, _width, _height, _mask.context, 0, 0, SRCAND);
    _scratch.select(windowContext, CreateCompatibleBitmap(windowContext, _width, _height));
    ReleaseDC(window, windowContext);
}

TransparentBitmap::~TransparentBitmap() {
    _scratch.release();
    _invertedMask.release();
    _mask.release();
    _image.release();
}

void TransparentBitmap::draw(int x, int y) {
    HDC windowContext = GetDC(_window);
    // The background is read afresh each time, so drawing twice in one place gives the same picture.
    BitBlt(_scratch.context, 0, 0, _width, _height, windowContext, x, y, SRCCOPY);
    BitBlt(_scratch.context, 0, 0, _width, _height, _invertedMask.context, 0, 0, SRCAND);
    BitBlt(_scratch.context, 0, 0, _width, _height, _image.context, 0, 0, SRCPAINT);
    BitBlt(windowContext, x, y, _width, _height, _scratch.context, 0, 0, SRCCOPY);
    ReleaseDC(_window, windowContext);
}

bool TransparentBitmap::contains(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return false;
    }
    return GetPixel(_mask.context, x, y) != RGB(0, 0, 0);
}

} // namespace kw::wv
