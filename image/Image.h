// The one raster type: an RGBA grid (row-major, top row first, bytes red, green, blue, alpha per pixel), with
// a colour read outside the grid, an optional chain of further images (texture levels) and the one resampler.
#pragma once

#include "foundation/Color.h"

namespace kw {
namespace wv {

enum class Orientation;

class Image {
public:
    // The bytes of a pixel no operation wrote: opaque orange, so that such pixels stand out.
    static const unsigned char Marker[4];
    // The largest grid allocate() makes (512 MB of pixels); larger sizes come only from damaged or hostile files.
    static const int MaxPixels = 1 << 27;

    Image();
    Image(int w, int h);
    // Fits src into w × h keeping its proportions (see fit()); reports the scale and placement it chose.
    Image(const Image& src, int w, int h, float& scale, int& offsetX, int& offsetY);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A new marker-coloured grid. A size that is not positive, or a grid that cannot be allocated, leaves an
    // empty 0 × 0 image with no pixels, so that width × height always matches what getPixels() holds.
    void allocate(int w, int h);
    // As allocate(), without the marker colour, for a writer that sets every pixel itself (the decoder).
    void allocateUnfilled(int w, int h);
    // Gives the rows from firstRow on the marker colour again, for a writer that stopped early.
    void markRows(int firstRow);
    // Becomes the inclusive rectangle x0…x1 × y0…y1 of src; positions outside src read src's background.
    // Corners in the wrong order give an empty image.
    void crop(const Image& src, int x0, int y0, int x1, int y1);
    // Becomes a copy of src's grid with the row order reversed (OpenGL's rows go bottom up).
    void copyFlipped(const Image& src);
    // Becomes src turned and mirrored as the orientation asks, so that a photograph stored sideways stands upright.
    void copyOriented(const Image& src, Orientation orientation);
    // The pixel at (x, y), or the background colour outside the grid.
    void getPixel(int x, int y, Color& out) const;

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    unsigned char* getPixels() { return _pixels; }
    const unsigned char* getPixels() const { return _pixels; }
    const Color& getBackground() const { return _background; }
    Image* getNext() const { return _next; }
    // Replaces the next image (deleting the old one) and takes ownership of next.
    void setNext(Image* next);
    // 1 + the images of the chain.
    int getLevelCount() const;

private:
    const unsigned char* texel(int x, int y, const unsigned char* background) const;
    void replaceGrid(int w, int h, unsigned char* pixels);
    void fit(const Image& src, float& scale, int& offsetX, int& offsetY);
    void resample(const Image& src, float scale, int offsetX, int offsetY);
    void reduce(const Image& src, float k, int offsetX, int offsetY);
    void enlarge(const Image& src, float k, int offsetX, int offsetY);

    int _width;
    int _height;
    unsigned char* _pixels;
    Color _background;
    Image* _next;
};

} // namespace wv
} // namespace kw
