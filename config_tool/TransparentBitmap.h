// A bitmap resource drawn through a monochrome mask resource of the same size, so that the window's background
// shows through outside the shape.
#pragma once

#include <windows.h>

namespace kw::wv {

class TransparentBitmap {
public:
    TransparentBitmap(HWND window, int imageId, int maskId);
    ~TransparentBitmap();
    TransparentBitmap(const TransparentBitmap&) = delete;
    TransparentBitmap& operator=(const TransparentBitmap&) = delete;

    // Draws the shape with its top-left corner at (x, y) of the window's client area.
    void draw(int x, int y);
    // Whether (x, y), relative to the image's top-left corner, lies on the shape (the mask's non-black part).
    bool contains(int x, int y) const;
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }

private:
    struct Layer {
        HBITMAP bitmap = nullptr;
        HDC context = nullptr;
        HGDIOBJ oldBitmap = nullptr;

        void select(HDC windowContext, HBITMAP b);
        void release();
    };

    HWND _window;
    Layer _image;
    Layer _mask;
    Layer _invertedMask;
    Layer _scratch;
    int _width = 0;
    int _height = 0;
};

} // namespace kw::wv
