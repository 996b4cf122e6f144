// A current OpenGL 1.1 context with an off-screen RGBA colour buffer and a depth buffer, for tests that draw and
// check pixels: OSMesa (or an EGL pbuffer when the program's GL calls go through libGL) natively, a hidden window's
// WGL context on Windows.
//
//     kw::test::OffscreenGL gl(64, 64);      // context made current, viewport 0, 0, 64, 64, matrices identity
//     ASSERT_TRUE(gl.isReady());
//     ... draw ...
//     kw::test::OffscreenGL::Pixel p = gl.readPixel(0, 63);   // top-left pixel (y counts from the bottom)
//
// One object at a time is the normal use; create and destroy it on the test's thread.
#pragma once

#include <vector>

namespace kw {
namespace test {

class OffscreenGL {
public:
    struct Pixel {
        unsigned char r, g, b, a;
    };

    // Creates the context with a width × height colour buffer and makes it current.
    OffscreenGL(int width, int height);
    // Releases the context; no context is current afterwards.
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    // False when no context could be created or made current (the constructor says why on stderr).
    bool isReady() const { return _ready; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    void makeCurrent();

    // Finishes drawing and reads one pixel: x from the left, y from the bottom row (OpenGL window coordinates).
    // Outside the buffer: (0, 0, 0, 0).
    Pixel readPixel(int x, int y) const;
    // Finishes drawing and reads every pixel, RGBA bytes, bottom row first (the order of glReadPixels).
    std::vector<unsigned char> readPixels() const;

private:
    struct Backend;

    int _width;
    int _height;
    bool _ready;
    Backend* _backend;
};

} // namespace test
} // namespace kw
