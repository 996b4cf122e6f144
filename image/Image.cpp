// Grid operations and the fitting resampler: an area-weighted box filter to reduce, bilinear to enlarge.
#include "image/Image.h"

#include "image/ExifOrientation.h"

#include "foundation/Util.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kw {
namespace wv {

const unsigned char Image::Marker[4] = {255, 127, 0, 255};

namespace {

unsigned char* newGrid(int w, int h) {
    if (w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > Image::MaxPixels) {
        return nullptr;
    }
    return new (std::nothrow) unsigned char[static_cast<size_t>(w) * h * 4];
}

// A fixed-size copy the compiler turns into one store per pixel (the out-of-line copy of four bytes cost a
// large photo's load a third of its time).
void fillPixels(unsigned char* pixels, size_t count, const unsigned char* pixel) {
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(pixels + 4 * i, pixel, 4);
    }
}

void fillMarker(unsigned char* pixels, size_t count) { fillPixels(pixels, count, Image::Marker); }

} // namespace

Image::Image() : _width(0), _height(0), _pixels(nullptr), _background{0, 0, 0, 255}, _next(nullptr) {}

Image::Image(int w, int h) : Image() {
    allocate(w, h);
}

Image::Image(const Image& src, int w, int h, float& scale, int& offsetX, int& offsetY) : Image() {
    allocate(w, h);
    fit(src, scale, offsetX, offsetY);
}

Image::~Image() {
    delete _next;
    delete[] _pixels;
}

void Image::allocate(int w, int h) {
    unsigned char* pixels = newGrid(w, h);
    if (pixels == nullptr) {
        replaceGrid(0, 0, nullptr);
        return;
    }
    fillMarker(pixels, static_cast<size_t>(w) * h);
    replaceGrid(w, h, pixels);
}

void Image::allocateUnfilled(int w, int h) {
    unsigned char* pixels = newGrid(w, h);
    replaceGrid(pixels != nullptr ? w : 0, pixels != nullptr ? h : 0, pixels);
}

void Image::markRows(int firstRow) {
    if (_pixels != nullptr && firstRow >= 0 && firstRow < _height) {
        fillMarker(_pixels + static_cast<size_t>(firstRow) * _width * 4, static_cast<size_t>(_height - firstRow) * _width);
    }
}

void Image::replaceGrid(int w, int h, unsigned char* pixels) {
    delete[] _pixels;
    _pixels = pixels;
    _width = pixels != nullptr ? w : 0;
    _height = pixels != nullptr ? h : 0;
}

// The new grid is filled before the old one goes, so that src may be this image.
void Image::crop(const Image& src, int x0, int y0, int x1, int y1) {
    std::int64_t w = static_cast<std::int64_t>(x1) - x0 + 1;
    std::int64_t h = static_cast<std::int64_t>(y1) - y0 + 1;
    unsigned char* pixels = w > 0 && h > 0 && w * h <= MaxPixels ? newGrid(int(w), int(h)) : nullptr;
    if (pixels == nullptr) {
        replaceGrid(0, 0, nullptr);
        return;
    }
    unsigned char background[4];
    src._background.toBytes(background);
    // The columns inside src are the same on every row and copied as one run: a photograph's crop is millions
    // of pixels.
    const std::int64_t first = std::min<std::int64_t>(std::max<std::int64_t>(-std::int64_t(x0), 0), w);
    const std::int64_t end = std::min<std::int64_t>(std::max<std::int64_t>(std::int64_t(src._width) - x0, first), w);
    unsigned char* out = pixels;
    for (std::int64_t y = 0; y < h; ++y, out += w * 4) {
        const std::int64_t sy = y0 + y;
        if (sy < 0 || sy >= src._height || first == end) {
            fillPixels(out, static_cast<size_t>(w), background);
            continue;
        }
        fillPixels(out, static_cast<size_t>(first), background);
        std::memcpy(out + first * 4, src._pixels + (sy * src._width + x0 + first) * 4,
                    static_cast<size_t>(end - first) * 4);
        fillPixels(out + end * 4, static_cast<size_t>(w - end), background);
    }
    replaceGrid(int(w), int(h), pixels);
}

void Image::copyFlipped(const Image& src) {
    unsigned char* pixels = newGrid(src._width, src._height);
    if (pixels == nullptr) {
        replaceGrid(0, 0, nullptr);
        return;
    }
    int rowBytes = src._width * 4;
    for (int y = 0; y < src._height; ++y) {
        Util::memcpy(pixels + y * rowBytes, src._pixels + (src._height - 1 - y) * rowBytes, rowBytes);
    }
    replaceGrid(src._width, src._height, pixels);
}

void Image::copyOriented(const Image& src, Orientation orientation) {
    const bool swapped = swapsSides(orientation);
    const int w = swapped ? src._height : src._width;
    const int h = swapped ? src._width : src._height;
    unsigned char* pixels = newGrid(w, h);
    if (pixels == nullptr) {
        replaceGrid(0, 0, nullptr);
        return;
    }
    // Each stored pixel (x, y) goes to origin + x * stepX + y * stepY, counted in pixels of the upright grid.
    const std::ptrdiff_t right = 1;
    const std::ptrdiff_t down = w;
    std::ptrdiff_t origin = 0;
    std::ptrdiff_t stepX = right;
    std::ptrdiff_t stepY = down;
    switch (orientation) {
    case Orientation::Upright: break;
    case Orientation::Mirrored: origin = w - 1; stepX = -right; break;
    case Orientation::Rotated180: origin = std::ptrdiff_t(h) * w - 1; stepX = -right; stepY = -down; break;
    case Orientation::Flipped: origin = std::ptrdiff_t(h - 1) * w; stepY = -down; break;
    case Orientation::Transposed: stepX = down; stepY = right; break;
    case Orientation::Rotated90: origin = w - 1; stepX = down; stepY = -right; break;
    case Orientation::Transversed: origin = std::ptrdiff_t(h) * w - 1; stepX = -down; stepY = -right; break;
    case Orientation::Rotated270: origin = std::ptrdiff_t(h - 1) * w; stepX = -down; stepY = right; break;
    }
    const unsigned char* in = src._pixels;
    for (int y = 0; y < src._height; ++y) {
        std::ptrdiff_t at = origin + y * stepY;
        for (int x = 0; x < src._width; ++x, at += stepX, in += 4) {
            std::memcpy(pixels + 4 * at, in, 4);
        }
    }
    replaceGrid(w, h, pixels);
}

void Image::getPixel(int x, int y, Color& out) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        out = _background;
        return;
    }
    const unsigned char* p = _pixels + (y * _width + x) * 4;
    out = Color::fromBytes(p);
}

void Image::setNext(Image* next) {
    if (next != _next) {
        delete _next;
        _next = next;
    }
}

int Image::getLevelCount() const {
    int count = 1;
    for (const Image* image = _next; image != nullptr; image = image->_next) {
        ++count;
    }
    return count;
}

const unsigned char* Image::texel(int x, int y, const unsigned char* background) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return background;
    }
    return _pixels + (y * _width + x) * 4;
}

void Image::fit(const Image& src, float& scale, int& offsetX, int& offsetY) {
    // The grid starts transparent black: the band before the picture keeps it.
    if (_pixels != nullptr) {
        Util::memset(_pixels, 0, _width * _height * 4);
    }
    scale = 0.0f;
    offsetX = 0;
    offsetY = 0;
    if (_pixels == nullptr || src._width <= 0 || src._height <= 0) {
        return; // nothing to fit, and no proportions to divide by
    }
    // The relatively wider side fills its extent; the other is centred to within one pixel.
    float a = float(src._width) / float(src._height);
    float b = float(_width) / float(_height);
    if (a > b) {
        scale = float(_width) / float(src._width);
        offsetY = int((float(_height) - float(src._height) * scale + 1.0f) * 0.5f);
    } else {
        scale = float(_height) / float(src._height);
        offsetX = int((float(_width) - float(src._width) * scale + 1.0f) * 0.5f);
    }
    resample(src, scale, offsetX, offsetY);
}

void Image::resample(const Image& src, float scale, int offsetX, int offsetY) {
    float k = 1.0f / scale;
    if (scale < 1.0f) {
        reduce(src, k, offsetX, offsetY);
    } else {
        enlarge(src, k, offsetX, offsetY);
    }
}

namespace {

// The overlap of the source cell [s, s + 1) with the interval [start, end).
inline float overlap(int s, float start, float end) {
    float before = start - float(s);
    float after = float(s + 1) - end;
    return 1.0f - (before > 0.0f ? before : 0.0f) - (after > 0.0f ? after : 0.0f);
}

// A pixel's four channels side by side, so that one weighted addition serves all four; each lane does what
// the per-channel sum did, so the result is the same to the bit.
typedef float Channels __attribute__((vector_size(16)));
typedef unsigned char PixelBytes __attribute__((vector_size(4)));

// The compiler widens the four bytes one at a time; where SSE2 is there, two unpacks and one conversion do it
// (the conversion is exact either way).
inline Channels channels(const unsigned char* p) {
#ifdef __SSE2__
    int bytes;
    std::memcpy(&bytes, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
    return reinterpret_cast<Channels>(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)));
#else
    PixelBytes bytes;
    std::memcpy(&bytes, p, 4);
    return __builtin_convertvector(bytes, Channels);
#endif
}

inline unsigned char clampByte(float v) {
    if (v <= 0.0f) {
        return 0;
    }
    return v >= 255.0f ? 255 : static_cast<unsigned char>(v);
}

} // namespace

// The horizontal weights repeat on every row, so they are worked out once per destination column.
void Image::reduce(const Image& src, float k, int offsetX, int offsetY) {
    unsigned char background[4];
    src._background.toBytes(background);
    int span = int(k) + 2; // the most source columns one destination column can touch
    std::vector<int> firstColumn(_width);
    std::vector<float> columnWeights(static_cast<size_t>(_width) * span, 0.0f);
    for (int x = 0; x < _width; ++x) {
        float x0 = float(x) * k;
        float x1 = float(x + 1) * k;
        firstColumn[x] = int(x0);
        for (int sx = int(x0); sx <= int(x1) && sx - int(x0) < span; ++sx) {
            columnWeights[x * span + (sx - int(x0))] = overlap(sx, x0, x1);
        }
    }
    for (int y = 0; y < _height; ++y) {
        int ty = offsetY + y;
        if (ty < 0 || ty >= _height) {
            continue;
        }
        float y0 = float(y) * k;
        float y1 = float(y + 1) * k;
        for (int x = 0; x < _width; ++x) {
            int tx = offsetX + x;
            if (tx < 0 || tx >= _width) {
                continue;
            }
            int sx0 = firstColumn[x];
            int sx1 = int(float(x + 1) * k);
            sx1 = sx1 < sx0 + span ? sx1 : sx0 + span - 1;
            const float* wxs = &columnWeights[x * span];
            Channels sum = {0.0f, 0.0f, 0.0f, 0.0f};
            float weights = 0.0f;
            for (int sy = int(y0); sy <= int(y1); ++sy) {
                float wy = overlap(sy, y0, y1);
                bool inside = sy < src._height && sx1 < src._width; // sx0 and sy are never negative
                const unsigned char* row = inside ? src._pixels + (sy * src._width + sx0) * 4 : nullptr;
                for (int sx = sx0; sx <= sx1; ++sx) {
                    float w = wxs[sx - sx0] * wy;
                    const unsigned char* p = inside ? row + (sx - sx0) * 4 : src.texel(sx, sy, background);
                    sum = w * channels(p) + sum;
                    weights += w;
                }
            }
            unsigned char* out = _pixels + (ty * _width + tx) * 4;
            for (int c = 0; c < 4; ++c) {
                out[c] = static_cast<unsigned char>(sum[c] / weights);
            }
        }
    }
}

void Image::enlarge(const Image& src, float k, int offsetX, int offsetY) {
    unsigned char background[4];
    src._background.toBytes(background);
    float v = 0.0f;
    for (int y = 0; y < _height; ++y, v += k) {
        int ty = offsetY + y;
        if (ty < 0 || ty >= _height) {
            continue;
        }
        int iy = int(v);
        float fy = v - float(iy);
        float u = 0.0f;
        for (int x = 0; x < _width; ++x, u += k) {
            int tx = offsetX + x;
            if (tx < 0 || tx >= _width) {
                continue;
            }
            int ix = int(u);
            float fx = u - float(ix);
            const unsigned char* p00 = src.texel(ix, iy, background);
            const unsigned char* p10 = src.texel(ix + 1, iy, background);
            const unsigned char* p01 = src.texel(ix, iy + 1, background);
            const unsigned char* p11 = src.texel(ix + 1, iy + 1, background);
            unsigned char* out = _pixels + (ty * _width + tx) * 4;
            for (int c = 0; c < 4; ++c) {
                out[c] = clampByte((1.0f - fx) * (1.0f - fy) * p00[c] + fx * (1.0f - fy) * p10[c] +
                                   (1.0f - fx) * fy * p01[c] + fx * fy * p11[c]);
            }
        }
    }
}

} // namespace wv
} // namespace kw
