// The image cropper's geometry in plain numbers: the square choice, its nine handles, the drag rules, the limits
// that keep it inside the control, and the conversions between control pixels and the photograph's pixels.
#pragma once

namespace kw::wv {

class Image;

// How the photograph is shown: control pixels per source pixel, and where its top-left corner lies.
struct PicturePlacement {
    float scale = 1.0f;
    int offsetX = 0;
    int offsetY = 0;
};

// The choice is always a square, kept as its centre and half its side, in control pixels.
struct CropSquare {
    int centerX;
    int centerY;
    int halfSize;

    int left() const { return centerX - halfSize; }
    int right() const { return centerX + halfSize; }
    int top() const { return centerY - halfSize; }
    int bottom() const { return centerY + halfSize; }

    // What a new cropper starts with: centred, half the control's width across.
    static CropSquare initial(int width, int height);
    // The reset choice: centred, four fifths of the control's width across.
    static CropSquare reset(int width, int height);
};

enum class CropCursor { Arrow, Move, DiagonalNeSw, DiagonalNwSe, NorthSouth, WestEast };

struct CropPoint {
    int x;
    int y;
};

// Handles 0-3 are the corners (top-left, top-right, bottom-left, bottom-right), 4-7 the edge midpoints (top,
// bottom, left, right), 8 the centre.
const int CROP_HANDLE_COUNT = 9;
const int NO_HANDLE = -1;
// The order the spheres are painted in: corners, centre, then the edges.
extern const int CROP_HANDLE_PAINT_ORDER[CROP_HANDLE_COUNT];

CropPoint handlePoint(const CropSquare& square, int handle);
CropCursor handleCursor(int handle);
// The handle nearest to (x, y), the earlier one on a tie; NO_HANDLE when it is more than reach pixels away.
int nearestHandle(const CropSquare& square, int x, int y, int reach);
// Corners and edges resize the square about its centre; the centre handle moves it.
void dragHandle(CropSquare& square, int handle, int x, int y);
// Shrinks the square to fit the control (never below a half-size of 20), then moves it back inside.
void keepInside(CropSquare& square, int width, int height);

struct PointerMove {
    CropCursor cursor;
    // The square changed, so the control must be redrawn and the crop rebuilt.
    bool dragged;
};

// One mouse move over the control. While the button is up the handle under the pointer is chosen; while it is
// down that handle is dragged. The square is kept inside the control either way.
PointerMove movePointer(CropSquare& square, int& activeHandle, int x, int y, bool buttonDown, int reach,
                        int width, int height);

// The keys of the cropper: the arrows move the square, Grow and Shrink change its size about its centre.
enum class CropKey { Left, Right, Up, Down, Grow, Shrink };

// One key press moving or resizing the square by step control pixels. A move stops at the control's edge with the
// square whole (it never shrinks it); a resize keeps it inside and no smaller than a drag can make it. True when
// the square changed.
bool pressCropKey(CropSquare& square, CropKey key, int step, int width, int height);

// Source pixel corners to the square (read by the rectangle's width, no limits applied) and back.
CropSquare squareFromSource(const PicturePlacement& placement, int x1, int y1, int x2, int y2);
void sourceFromSquare(const PicturePlacement& placement, const CropSquare& square, int& x1, int& y1, int& x2,
                      int& y2);

// The photograph as the control shows it: null when it already has the control's size (it is shown as it is,
// unscaled), else a new image of the control's size with the photograph fitted in.
Image* fitPicture(const Image& source, int width, int height, PicturePlacement& placement);
// The cropper works on the photograph decoded at a reduced size where that still gives every choice, down to the
// smallest square, at least as many pixels as a picture has: the smallest square is 41 control pixels on a side and a
// picture 256, so about 7 source pixels per control pixel suffice.
constexpr int CropSourceDetail = 7;
// The placement of the whole photograph (fullWidth wide) when the one given is that of its decoding at
// decodedWidth: crops are kept in the photograph's own pixels whatever size it was decoded at.
PicturePlacement photoPlacement(const PicturePlacement& decoded, int decodedWidth, int fullWidth);
// The part of the photograph under the square, a new image 2r + 1 pixels on a side; pixels past the
// photograph's edges take its background colour.
Image* cropPicture(const Image& source, const PicturePlacement& placement, const CropSquare& square);

} // namespace kw::wv
