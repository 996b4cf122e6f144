// Every division here rounds toward zero and every rounding adds one half and truncates, so that a stored crop
// comes back to the same square in every build.
#include "config_tool/CropGeometry.h"

#include "image/Image.h"

#include <cmath>
#include <cstdlib>

namespace kw::wv {

namespace {

// No crop may shrink below this half-size: the handles would cover it.
const int MIN_HALF_SIZE = 20;
// Larger than any squared distance inside a control.
const int FAR_AWAY = 1000000;

// The cast cuts toward zero, so above zero halves go up (2.5 gives 3), while below zero the result
// leans toward zero (-2.6 gives -2).
int roundHalfUp(double v) { return static_cast<int>(v + 0.5); }

} // namespace

// A later sphere is painted over an earlier one, so where a small square crowds them together the
// edge handles stay visible on top of the centre.
const int CROP_HANDLE_PAINT_ORDER[CROP_HANDLE_COUNT] = {0, 1, 2, 3, 8, 4, 5, 6, 7};

// Only the width sets the size, and no limits are applied here: a control 300 pixels wide starts
// with a half-size of 75, and reset() gives it 120.
CropSquare CropSquare::initial(int width, int height) { return {width / 2, height / 2, width / 4}; }

CropSquare CropSquare::reset(int width, int height) { return {width / 2, height / 2, (2 * width) / 5}; }

// A number outside 0 to 7 yields the centre, NO_HANDLE included, so callers must test for
// NO_HANDLE themselves.
CropPoint handlePoint(const CropSquare& s, int handle) {
    switch (handle) {
    case 0: return {s.left(), s.top()};
    case 1: return {s.right(), s.top()};
    case 2: return {s.left(), s.bottom()};
    case 3: return {s.right(), s.bottom()};
    case 4: return {s.centerX, s.top()};
    case 5: return {s.centerX, s.bottom()};
    case 6: return {s.left(), s.centerY};
    case 7: return {s.right(), s.centerY};
    default: return {s.centerX, s.centerY};
    }
}

CropCursor handleCursor(int handle) {
    switch (handle) {
    case 0:
    case 3: return CropCursor::DiagonalNwSe;
    case 1:
    case 2: return CropCursor::DiagonalNeSw;
    case 4:
    case 5: return CropCursor::NorthSouth;
    case 6:
    case 7: return CropCursor::WestEast;
    case 8: return CropCursor::Move;
    default: return CropCursor::Arrow;
    }
}

int nearestHandle(const CropSquare& square, int x, int y, int reach) {
    int best = FAR_AWAY;
    int found = NO_HANDLE;
    for (int handle = 0; handle < CROP_HANDLE_COUNT; ++handle) {
        CropPoint p = handlePoint(square, handle);
        // The squares are summed in 64 bits, so a pointer far outside the control cannot overflow
        // them.
        long long dx = x - p.x;
        long long dy = y - p.y;
        long long d2 = dx * dx + dy * dy;
        // The strict comparison lets the earlier handle win a tie. Starting from FAR_AWAY, it also
        // ensures that the value narrowed to int below is under a million.
        if (d2 < best) {
            best = static_cast<int>(d2);
            found = handle;
        }
    }
    // Squared distances are compared to avoid a root: with a reach of 10, a handle 6 across and 8
    // down (36 + 64 = 100) still counts.
    return best > reach * reach ? NO_HANDLE : found;
}

// Applies no limits: a drag can leave the square too small or partly outside, so keepInside() has
// to follow, as it does in movePointer().
void dragHandle(CropSquare& s, int handle, int x, int y) {
    switch (handle) {
    case 0:
    case 1:
    case 2:
    case 3: {
        // The distance is divided by the fourth root of two, not by the square root, so the corner runs ahead
        // of the pointer a little; users are used to that feel.
        double dx = x - s.centerX;
        double dy = y - s.centerY;
        // A pointer 30 across and 40 down from the centre gives sqrt(2500 / 1.414), so a half-size
        // of 42. Only the distance counts, not which corner is held.
        s.halfSize = roundHalfUp(std::sqrt((dx * dx + dy * dy) / std::sqrt(2.0)));
        break;
    }
    case 4: s.halfSize = s.centerY - y; break;
    case 5: s.halfSize = y - s.centerY; break;
    case 6: s.halfSize = s.centerX - x; break;
    case 7: s.halfSize = x - s.centerX; break;
    case 8:
        s.centerX = x;
        s.centerY = y;
        break;
    default: return;
    }
    // Dragging an edge past the centre makes the half-size negative: the top handle pulled 15
    // pixels below the centre gives -15, kept as 15.
    s.halfSize = std::abs(s.halfSize);
}

// Size is settled before position. The first four tests cut the half-size to the nearest border,
// and the centre moves only if the minimum then raised it again. In a 200 x 200 control, centre
// (10, 100) with half-size 50 is cut to 10, raised to 20, and the centre ends at (20, 100). Both
// borders can hold only if the control has at least 41 pixels each way.
void keepInside(CropSquare& s, int width, int height) {
    if (s.centerX - s.halfSize < 0) {
        s.halfSize = s.centerX;
    }
    if (s.centerX + s.halfSize > width - 1) {
        s.halfSize = width - 1 - s.centerX;
    }
    if (s.centerY - s.halfSize < 0) {
        s.halfSize = s.centerY;
    }
    if (s.centerY + s.halfSize > height - 1) {
        s.halfSize = height - 1 - s.centerY;
    }
    if (s.halfSize < MIN_HALF_SIZE) {
        s.halfSize = MIN_HALF_SIZE;
    }
    if (s.centerX - s.halfSize < 0) {
        s.centerX = s.halfSize;
    }
    if (s.centerX + s.halfSize > width - 1) {
        s.centerX = width - 1 - s.halfSize;
    }
    if (s.centerY - s.halfSize < 0) {
        s.centerY = s.halfSize;
    }
    if (s.centerY + s.halfSize > height - 1) {
        s.centerY = height - 1 - s.halfSize;
    }
}

bool pressCropKey(CropSquare& s, CropKey key, int step, int width, int height) {
    const CropSquare before = s;
    // Clamps the centre so that the square stays whole: with size 200 and half 50 it stays within
    // 50 to 149.
    const auto moveTo = [](int centre, int half, int size) {
        return centre < half ? half : (centre > size - 1 - half ? size - 1 - half : centre);
    };
    switch (key) {
    case CropKey::Left: s.centerX = moveTo(s.centerX - step, s.halfSize, width); break;
    case CropKey::Right: s.centerX = moveTo(s.centerX + step, s.halfSize, width); break;
    case CropKey::Up: s.centerY = moveTo(s.centerY - step, s.halfSize, height); break;
    case CropKey::Down: s.centerY = moveTo(s.centerY + step, s.halfSize, height); break;
    case CropKey::Grow:
        s.halfSize += step;
        // At the border keepInside() takes the growth back, so the comparison at the end reports
        // no change.
        keepInside(s, width, height);
        break;
    case CropKey::Shrink:
        s.halfSize -= step;
        keepInside(s, width, height);
        break;
    }
    return s.centerX != before.centerX || s.centerY != before.centerY || s.halfSize != before.halfSize;
}

// The caller keeps activeHandle between calls. It is chosen only while the button is up, so a fast
// drag that outruns the reach keeps its handle, and a press away from the handles drags nothing.
PointerMove movePointer(CropSquare& square, int& activeHandle, int x, int y, bool buttonDown, int reach,
                        int width, int height) {
    PointerMove result{CropCursor::Arrow, false};
    if (!buttonDown) {
        activeHandle = nearestHandle(square, x, y, reach);
    }
    if (activeHandle != NO_HANDLE) {
        result.cursor = handleCursor(activeHandle);
        if (buttonDown) {
            dragHandle(square, activeHandle, x, y);
            result.dragged = true;
        }
    }
    // Runs without a drag too, because squareFromSource() applies no limits to the square it
    // returns.
    keepInside(square, width, height);
    return result;
}

// With offset 10 and scale 0.5, source columns 100 to 300 become 60 to 160, so centre 110 and
// half-size 50.
CropSquare squareFromSource(const PicturePlacement& p, int x1, int y1, int x2, int y2) {
    int left = p.offsetX + roundHalfUp(x1 * p.scale);
    int top = p.offsetY + roundHalfUp(y1 * p.scale);
    int right = p.offsetX + roundHalfUp(x2 * p.scale);
    int bottom = p.offsetY + roundHalfUp(y2 * p.scale);
    return {(left + right) / 2, (top + bottom) / 2, (right - left) / 2};
}

void sourceFromSquare(const PicturePlacement& p, const CropSquare& s, int& x1, int& y1, int& x2, int& y2) {
    // Written as a negation so that a scale that is not a number is caught as well as zero and
    // negative ones.
    if (!(p.scale > 0.0f)) {
        // A picture that could not be fitted has no scale to divide by; it offers no pixels to choose from.
        x1 = y1 = x2 = y2 = 0;
        return;
    }
    // Centre and half-size are rounded separately and the corners built from them, so the result
    // is exactly square. Centre 110 and half-size 50 at offset 10 and scale 0.5 give 200 and 100,
    // hence columns 100 to 300 again.
    int r = roundHalfUp(s.halfSize / p.scale);
    int cx = roundHalfUp((s.centerX - p.offsetX) / p.scale);
    int cy = roundHalfUp((s.centerY - p.offsetY) / p.scale);
    x1 = cx - r;
    y1 = cy - r;
    x2 = cx + r;
    y2 = cy + r;
}

Image* fitPicture(const Image& source, int width, int height, PicturePlacement& placement) {
    if (source.getWidth() == width && source.getHeight() == height) {
        // The caller's placement may still describe an earlier picture, so it is set back to scale
        // 1 and no offset.
        placement = PicturePlacement{};
        return nullptr;
    }
    return new Image(source, width, height, placement.scale, placement.offsetX, placement.offsetY);
}

PicturePlacement photoPlacement(const PicturePlacement& decoded, int decodedWidth, int fullWidth) {
    PicturePlacement photo = decoded;
    if (decodedWidth > 0 && fullWidth > 0 && decodedWidth != fullWidth) {
        // A photograph 4000 pixels wide, decoded at 1000 and shown at scale 0.3, has a scale of
        // 0.075 in its own pixels. The offsets stay, being control pixels.
        photo.scale = decoded.scale * static_cast<float>(decodedWidth) / static_cast<float>(fullWidth);
    }
    return photo;
}

// The placement must be the one belonging to source's own pixels, not the one for the full
// photograph. The caller owns the result.
Image* cropPicture(const Image& source, const PicturePlacement& placement, const CropSquare& square) {
    int x1, y1, x2, y2;
    sourceFromSquare(placement, square, x1, y1, x2, y2);
    Image* cropped = new Image();
    cropped->crop(source, x1, y1, x2, y2);
    return cropped;
}

} // namespace kw::wv
