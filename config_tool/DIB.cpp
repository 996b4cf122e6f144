// The section is bottom-up with blue, green, red bytes and rows padded to four bytes, as the window system wants.
#include "config_tool/DIB.h"

#include "foundation/Util.h"
#include "image/Image.h"

namespace kw::wv {

DIB::DIB(const Image& image, HDC compatibleWith) {
    int w = image.getWidth();
    int h = image.getHeight();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h; // positive: bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    _bitmap = CreateDIBSection(compatibleWith, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // An early return leaves _context null, and the destructor releases whatever had been made by
    // then.
    if (_bitmap == nullptr || bits == nullptr) {
        Util::printf("DIB::DIB()  Couldn't create DIB section\n");
        return;
    }
    _context = CreateCompatibleDC(compatibleWith);
    if (_context == nullptr) {
        Util::printf("DIB::DIB()  Couldn't create compatible DC\n");
        return;
    }
    _oldBitmap = SelectObject(_context, _bitmap);
    // Rounds the row up to a multiple of four bytes: 5 pixels take 15 bytes and are stored in 16.
    int stride = (w * 3 + 3) & ~3;
    const unsigned char* pixels = image.getPixels();
    for (int y = 0; y < h; ++y) {
        // The image's top row goes to the end of the section, since bottom-up storage starts with
        // the lowest row.
        unsigned char* row = static_cast<unsigned char*>(bits) + static_cast<size_t>(h - 1 - y) * stride;
        const unsigned char* source = pixels + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            // Swaps red and blue and drops the fourth byte of each source pixel.
            row[x * 3 + 0] = source[x * 4 + 2];
            row[x * 3 + 1] = source[x * 4 + 1];
            row[x * 3 + 2] = source[x * 4 + 0];
        }
    }
    GdiFlush();
}

DIB::~DIB() {
    if (_context != nullptr) {
        // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
        // in first.
        SelectObject(_context, _oldBitmap);
        DeleteDC(_context);
    }
    if (_bitmap != nullptr) {
        DeleteObject(_bitmap);
    }
}

} // namespace kw::wv
