// An off-screen OpenGL context (OSMesa) for the preview tools: draw with plain OpenGL 1.1, read the pixels back.
// The tools link OSMesa ahead of libGL so that the program's gl* calls reach this context.
#pragma once

#include <cstdint>
#include <vector>

namespace kw { namespace wv { namespace tools {

class OffscreenCanvas {
public:
    OffscreenCanvas(int width, int height);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    bool isReady() const { return _context != nullptr; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    // RGB bytes, top row first.
    std::vector<uint8_t> readRgb() const;

private:
    int _width;
    int _height;
    void* _context;
    std::vector<uint8_t> _buffer;
};

} } } // namespace kw::wv::tools
