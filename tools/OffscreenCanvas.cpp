// An RGBA colour buffer with a 24-bit depth buffer; pixels are read back bottom row first and flipped for images.
#include "tools/OffscreenCanvas.h"

#include "foundation/GL.h"

#include <GL/osmesa.h>
#include <cstdio>

// Mesa keeps a few blocks of its first context until exit; leak checks of the tools should not see them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\nleak:libgallium\n"; }

namespace kw { namespace wv { namespace tools {

OffscreenCanvas::OffscreenCanvas(int width, int height)
    : _width(width), _height(height), _context(nullptr), _buffer(static_cast<size_t>(width) * height * 4) {
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context) {
        std::fprintf(stderr, "OffscreenCanvas: no OSMesa context\n");
        return;
    }
    if (!OSMesaMakeCurrent(context, _buffer.data(), GL_UNSIGNED_BYTE, width, height)) {
        std::fprintf(stderr, "OffscreenCanvas: OSMesaMakeCurrent failed\n");
        OSMesaDestroyContext(context);
        return;
    }
    _context = context;
    glViewport(0, 0, width, height);
}

OffscreenCanvas::~OffscreenCanvas() {
    if (_context) OSMesaDestroyContext(static_cast<OSMesaContext>(_context));
}

std::vector<uint8_t> OffscreenCanvas::readRgb() const {
    glFinish();
    std::vector<uint8_t> rgba(static_cast<size_t>(_width) * _height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> rgb(static_cast<size_t>(_width) * _height * 3);
    for (int y = 0; y < _height; ++y) {
        const uint8_t* from = &rgba[static_cast<size_t>(_height - 1 - y) * _width * 4];
        uint8_t* to = &rgb[static_cast<size_t>(y) * _width * 3];
        for (int x = 0; x < _width; ++x) {
            to[3 * x] = from[4 * x];
            to[3 * x + 1] = from[4 * x + 1];
            to[3 * x + 2] = from[4 * x + 2];
        }
    }
    return rgb;
}

} } } // namespace kw::wv::tools
