// An Image as a 24-bit device-independent section in a memory device context, ready to be copied to a window.
#pragma once

#include <windows.h>

namespace kw::wv {

class Image;

class DIB {
public:
    DIB(const Image& image, HDC compatibleWith);
    ~DIB();
    DIB(const DIB&) = delete;
    DIB& operator=(const DIB&) = delete;

    // Null when the section or the context could not be made (logged); the control then shows nothing.
    HDC getContext() const { return _context; }

private:
    HBITMAP _bitmap = nullptr;
    HGDIOBJ _oldBitmap = nullptr;
    HDC _context = nullptr;
};

} // namespace kw::wv
