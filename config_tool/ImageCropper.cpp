// The geometry (handles, drag rules, limits, the conversions to the photograph's pixels) is CropGeometry's; this
// file turns window messages into it and draws the result.
#include "config_tool/ImageCropper.h"

#include "config_tool/DIB.h"
#include "config_tool/DisplayScale.h"
#include "config_tool/TransparentBitmap.h"
#include "config_tool/WidgetClass.h"
#include "image/Image.h"

#include <windowsx.h>

#include <utility>

namespace kw::wv {

namespace {

// Registration and window creation must use the same name, or CreateWindowA finds no class.
const char* const CROPPER_CLASS = "Orbenta ImageCropper Class";

} // namespace

ImageCropper::ImageCropper(HWND parentWindow, int x, int y, int width, int height, int dpi)
    : _parentWindow(parentWindow), _window(nullptr), _tracking(false), _editable(true), _changed(false),
      _dirty(true), _width(width), _height(height), _handleImage(nullptr), _display(nullptr), _cropped(nullptr),
      _square(CropSquare::initial(width, height)), _activeHandle(NO_HANDLE) {
    // The static is initialised once, so the class is registered with the first cropper and later
    // ones reuse it.
    [[maybe_unused]] static bool registered = registerWidgetClass(CROPPER_CLASS, cropperWindowProc);
    // Created without WS_VISIBLE, so the control stays hidden until setVisible(true).
    _window = CreateWindowA(CROPPER_CLASS, "button", WS_CHILD, x, y, width, height, parentWindow, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    // Messages sent during creation arrive before this pointer is set; the window procedure passes
    // them to the default one.
    SetWindowLongPtrA(_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    _handleImage =
        new TransparentBitmap(_window, artworkBitmapId(HANDLE_BITMAP_ID, dpi), artworkBitmapId(HANDLE_MASK_ID, dpi));
    // Stock objects belong to the system, which is why the destructor does not delete them.
    _hollowBrush = GetStockObject(HOLLOW_BRUSH);
    _blackPen = GetStockObject(BLACK_PEN);
    _whitePen = GetStockObject(WHITE_PEN);
    // In the order of CropCursor.
    const LPCSTR cursorNames[] = {IDC_ARROW, IDC_SIZEALL, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENS, IDC_SIZEWE};
    for (int i = 0; i < 6; ++i) {
        _cursors[i] = LoadCursorA(nullptr, cursorNames[i]);
    }
    // Drags only mark the crop as dirty, and this timer rebuilds it, so many moves within one
    // period cost a single rebuild.
    SetTimer(_window, REBUILD_TIMER, REBUILD_PERIOD_MS, nullptr);
}

ImageCropper::~ImageCropper() {
    if (_window != nullptr) {
        KillTimer(_window, REBUILD_TIMER);
        // Cleared before the window is destroyed, so that messages sent during destruction no
        // longer reach this object.
        SetWindowLongPtrA(_window, GWLP_USERDATA, 0);
        DestroyWindow(_window);
    }
    forgetPicture();
    delete _handleImage;
}

bool ImageCropper::addListener(ImageCropperListener* listener) { return addListenerOnce(_listeners, listener); }

// The pointers are set to null because a failed load stops right after this, and the next rebuild
// or the destructor deletes them again.
void ImageCropper::forgetPicture() {
    _picture = CropPicture();
    delete _cropped;
    delete _display;
    _cropped = nullptr;
    _display = nullptr;
}

// The old picture is dropped before decoding, so after a failure the cropper holds none, while the
// new path is already stored.
bool ImageCropper::load(const String& path, String& failure) {
    _imagePath = path;
    forgetPicture();
    if (!_picture.decode(path.getText(), _width, _height, _decoder)) {
        failure = _picture.failureText(path.getText());
        return false;
    }
    showDecoded();
    return true;
}

// Takes over the caller's picture only if it was decoded for this control size; otherwise the file
// is read again and the caller's picture is left as it was.
bool ImageCropper::show(const String& path, CropPicture& picture, String& failure) {
    if (!picture.isFor(_width, _height)) {
        return load(path, failure);
    }
    _imagePath = path;
    forgetPicture();
    _picture = std::move(picture);
    showDecoded();
    return true;
}

void ImageCropper::showDecoded() {
    HDC context = GetDC(_window);
    // The DIB copies the pixels, so the fitted image may be released afterwards, but not before.
    _display = new DIB(_picture.getShown(), context);
    ReleaseDC(_window, context);
    _picture.releaseShown();
    InvalidateRect(_window, nullptr, FALSE);
}

// Replaces only what is displayed; the decoded picture and the last crop stay in place.
void ImageCropper::clear(const Color& color) {
    Image plain(_width, _height);
    unsigned char* p = plain.getPixels();
    for (int i = 0; p != nullptr && i < _width * _height; ++i, p += 4) {
        p[0] = color.r;
        p[1] = color.g;
        p[2] = color.b;
        p[3] = color.a;
    }
    HDC context = GetDC(_window);
    DIB* display = new DIB(plain, context);
    ReleaseDC(_window, context);
    delete _display;
    _display = display;
    InvalidateRect(_window, nullptr, FALSE);
}

void ImageCropper::resetCrop() {
    _square = CropSquare::reset(_width, _height);
    _changed = true;
    // Rebuilds at once instead of waiting for the timer, so the listeners have the new crop when
    // this returns.
    rebuild();
    // Redrawn before returning; painting only reaches the invalid part, so the whole control is made invalid first.
    InvalidateRect(_window, nullptr, FALSE);
    UpdateWindow(_window);
}

void ImageCropper::rescale(int x, int y, int size, int dpi) {
    const bool shown = _display != nullptr && _imagePath.getLength() > 0 && _picture.isFor(_width, _height);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The square is in control pixels and loses its meaning once the size changes, so it is
    // carried over in the photograph's pixels. With no offset, centre 150 and half-size 75 at
    // scale 0.1 are columns 750 to 2250, which at scale 0.2 become centre 300 and half-size 150.
    // This must come before _width and _height change.
    if (shown) getCrop(x1, y1, x2, y2);
    _width = size;
    _height = size;
    SetWindowPos(_window, nullptr, x, y, size, size, SWP_NOZORDER | SWP_NOACTIVATE);
    delete _handleImage;
    _handleImage =
        new TransparentBitmap(_window, artworkBitmapId(HANDLE_BITMAP_ID, dpi), artworkBitmapId(HANDLE_MASK_ID, dpi));
    String failure;
    if (shown && load(_imagePath, failure)) {
        setCrop(x1, y1, x2, y2);
    } else if (shown) {
        // Read a moment ago and gone now: nobody else knows why the picture left the cropper.
        MessageBoxA(_window, failure.getText(), "Can't load image!", MB_ICONINFORMATION);
    }
    InvalidateRect(_window, nullptr, FALSE);
}

// Sets the square alone, without limits, redrawing or a new crop; rescale() invalidates the window
// itself afterwards.
void ImageCropper::setCrop(int x1, int y1, int x2, int y2) { _square = _picture.squareOf(x1, y1, x2, y2); }

void ImageCropper::getCrop(int& x1, int& y1, int& x2, int& y2) const { _picture.cornersOf(_square, x1, y1, x2, y2); }

void ImageCropper::setEditable(bool editable) {
    _editable = editable;
    // onPaint() leaves out the square and its handles when editing is off, so the whole control
    // has to be drawn again.
    InvalidateRect(_window, nullptr, FALSE);
}

void ImageCropper::setVisible(bool visible) { ShowWindow(_window, visible ? SW_SHOW : SW_HIDE); }

void ImageCropper::flush() {
    if (_dirty) {
        rebuild();
    }
}

// The cropper keeps ownership of the crop it hands to the listeners. It is deleted at the next
// rebuild or when the picture is forgotten, so a listener that needs it longer must copy it.
void ImageCropper::rebuild() {
    delete _cropped;
    _cropped = nullptr;
    if (!_picture.isEmpty()) {
        _cropped = _picture.crop(_square);
        for (int i = 0; i < _listeners.getCount(); ++i) {
            _listeners[i]->imageCropped(this, _cropped);
        }
    }
    // Cleared even without a picture, so that the timer does not keep trying.
    _dirty = false;
}

void ImageCropper::onMouseMove(int x, int y, bool buttonDown) {
    if (!_tracking) {
        // A leave request is used up by one WM_MOUSELEAVE; the window procedure then clears
        // _tracking so that the next move asks again.
        TRACKMOUSEEVENT request = {sizeof request, TME_LEAVE, _window, HOVER_DEFAULT};
        TrackMouseEvent(&request);
        _tracking = true;
    }
    SetCursor(_cursors[static_cast<int>(CropCursor::Arrow)]);
    // The handle image's height serves as the reach, so the pointer may be that far from a
    // handle's centre and still pick it.
    PointerMove move = movePointer(_square, _activeHandle, x, y, buttonDown, _handleImage->getHeight(), _width,
                                   _height);
    if (move.cursor != CropCursor::Arrow) {
        SetCursor(_cursors[static_cast<int>(move.cursor)]);
    }
    if (move.dragged) {
        InvalidateRect(_window, nullptr, FALSE);
        _dirty = true;
    }
    _changed = true;
}

// Black outlines one pixel outside and one inside the white one keep the square visible on light
// and dark pictures alike. The hollow brush is needed because Rectangle would otherwise fill the
// picture over.
void ImageCropper::drawChoice(HDC context) {
    HGDIOBJ oldBrush = SelectObject(context, _hollowBrush);
    HGDIOBJ oldPen = SelectObject(context, _blackPen);
    const CropSquare& s = _square;
    Rectangle(context, s.left() - 1, s.top() - 1, s.right() + 1, s.bottom() + 1);
    Rectangle(context, s.left() + 1, s.top() + 1, s.right() - 1, s.bottom() - 1);
    SelectObject(context, _whitePen);
    Rectangle(context, s.left(), s.top(), s.right(), s.bottom());
    SelectObject(context, oldPen);
    SelectObject(context, oldBrush);
    // Shifts each sphere so that its middle lies on the handle point: an image 15 pixels wide
    // starts 7 to the left.
    int halfW = _handleImage->getWidth() / 2;
    int halfH = _handleImage->getHeight() / 2;
    for (int handle : CROP_HANDLE_PAINT_ORDER) {
        CropPoint p = handlePoint(s, handle);
        _handleImage->draw(p.x - halfW, p.y - halfH);
    }
}

void ImageCropper::onPaint() {
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint run even with nothing to display, since an area left invalid would
    // bring WM_PAINT again and again.
    HDC context = BeginPaint(_window, &paint);
    if (_display != nullptr && _display->getContext() != nullptr) {
        BitBlt(context, 0, 0, _width, _height, _display->getContext(), 0, 0, SRCCOPY);
        if (_editable) {
            drawChoice(context);
        }
    }
    EndPaint(_window, &paint);
    ValidateRect(_window, nullptr);
}

LRESULT CALLBACK ImageCropper::cropperWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* cropper = reinterpret_cast<ImageCropper*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (cropper == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_MOUSEMOVE:
        // The coordinates are read as signed numbers: during a captured drag the pointer can be
        // left of or above the control, and -5 must not turn into 65531.
        cropper->onMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (wParam & MK_LBUTTON) != 0);
        break;
    // Capture keeps the moves coming while a drag goes beyond the control's border, until the
    // button is released.
    case WM_LBUTTONDOWN: SetCapture(window); break;
    case WM_LBUTTONUP: ReleaseCapture(); break;
    case WM_MOUSELEAVE: cropper->_tracking = false; break;
    case WM_TIMER: cropper->flush(); break;
    case WM_PAINT: cropper->onPaint(); break;
    default:
        // The cursor chosen at the last mouse move stays, and the background is never erased.
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace kw::wv
