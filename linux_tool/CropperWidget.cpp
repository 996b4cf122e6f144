/*
 * Shows a photograph with a square selection over it and turns mouse and key input into a cropped
 * image. The square lives in display pixels, while Qt reports positions and sizes in widget units,
 * so _ratio converts between the two. A drag or key press alters _square and marks it dirty;
 * flush(), run by the timer or called from outside, then cuts the crop and hands it to the
 * listener. _display is a copy used for painting, and _picture stays the source of each crop.
 */
#include "linux_tool/CropperWidget.h"

#include "image/Image.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <utility>

namespace kw::wv {

namespace {

// The spheres' diameter in the widget's units; it is also how near the pointer must be to take one.
const int HandleSide = 16;
// A key moves or resizes the square this many widget units, with Shift one display pixel.
const int KeyStep = 8;

Qt::CursorShape cursorShape(CropCursor cursor) {
    switch (cursor) {
    case CropCursor::Move: return Qt::SizeAllCursor;
    case CropCursor::DiagonalNeSw: return Qt::SizeBDiagCursor;
    case CropCursor::DiagonalNwSe: return Qt::SizeFDiagCursor;
    case CropCursor::NorthSouth: return Qt::SizeVerCursor;
    case CropCursor::WestEast: return Qt::SizeHorCursor;
    case CropCursor::Arrow: break;
    }
    return Qt::ArrowCursor;
}

// The first QImage only borrows the pixels of image; converting to another format allocates new
// memory, so the result outlives image. Rows are taken as packed, four bytes to a pixel.
QImage toQImage(const Image& image) {
    QImage copy(image.getPixels(), image.getWidth(), image.getHeight(), image.getWidth() * 4,
                QImage::Format_RGBA8888);
    return copy.convertToFormat(QImage::Format_RGB32);
}

} // namespace

CropperWidget::CropperWidget(int side, const PictureDecoder* decoder, QWidget* parent)
    : QWidget(parent), _decoder(decoder), _side(side), _ratio(devicePixelRatioF()),
      _square(CropSquare::initial(1, 1)) {
    // 200 units at a ratio of 1.5 give 300 display pixels. _square is set again afterwards because
    // its 1 by 1 start was made before this size was known.
    _pixels = static_cast<int>(std::lround(side * _ratio));
    _square = CropSquare::initial(_pixels, _pixels);
    setFixedSize(side, side);
    // Without tracking, Qt reports moves only while a button is held, and the cursor could not
    // change as the pointer passes over a sphere.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent() has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&_rebuildTimer, &QTimer::timeout, this, [this] { flush(); });
    _rebuildTimer.start(REBUILD_PERIOD_MS);
}

CropperWidget::~CropperWidget() = default;

void CropperWidget::forgetPicture() {
    _picture = CropPicture();
    _cropped.reset();
    _display = QImage();
}

// The old picture is dropped before decoding, so after a failure _display is null and only the
// background is painted.
bool CropperWidget::load(const String& path, String& failure) {
    forgetPicture();
    if (!_picture.decode(path.getText(), _pixels, _pixels, _decoder)) {
        failure = _picture.failureText(path.getText());
        update();
        return false;
    }
    showDecoded();
    return true;
}

// Takes over a picture decoded beforehand if it was made for this box size, leaving the caller's
// object moved from; otherwise the file at path is decoded here.
bool CropperWidget::show(const String& path, CropPicture& picture, String& failure) {
    if (!picture.isFor(_pixels, _pixels)) {
        return load(path, failure);
    }
    forgetPicture();
    _picture = std::move(picture);
    showDecoded();
    return true;
}

void CropperWidget::showDecoded() {
    _display = toQImage(_picture.getShown());
    _picture.releaseShown();
    update();
}

// Replaces only what is painted; _picture, _cropped and the square stay as they are.
void CropperWidget::clear(const Color& color) {
    _display = QImage(_pixels, _pixels, QImage::Format_RGB32);
    _display.fill(QColor(color.r, color.g, color.b));
    update();
}

// Rebuilds at once instead of waiting for the timer, so with a picture loaded the listener has its
// crop before this returns.
void CropperWidget::resetCrop() {
    _square = CropSquare::reset(_pixels, _pixels);
    _changed = true;
    rebuild();
    repaint();
}

// Sets neither _dirty nor _changed: the square is redrawn, but this call gives the listener no new
// crop. The current picture converts the corners, so load it first.
void CropperWidget::setCrop(int x1, int y1, int x2, int y2) {
    _square = _picture.squareOf(x1, y1, x2, y2);
    update();
}

void CropperWidget::getCrop(int& x1, int& y1, int& x2, int& y2) const { _picture.cornersOf(_square, x1, y1, x2, y2); }

void CropperWidget::setEditable(bool editable) {
    _editable = editable;
    setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

void CropperWidget::flush() {
    if (_dirty) {
        rebuild();
    }
}

void CropperWidget::rebuild() {
    // The previous crop is destroyed before the new one is made, so the pointer the listener got
    // last is already invalid here.
    _cropped.reset();
    if (!_picture.isEmpty()) {
        _cropped.reset(_picture.crop(_square));
        if (_listener) _listener(_editable, _cropped.get());
    }
    // Cleared even without a picture, so the timer does not repeat the attempt on each tick.
    _dirty = false;
}

// At a ratio of 1.5 the 16 units become 24 display pixels. Hit testing and painting both use this
// value, so a sphere is taken where it is seen.
int CropperWidget::reach() const { return static_cast<int>(std::lround(HandleSide * _ratio)); }

void CropperWidget::changedSquare() {
    _dirty = true;
    _changed = true;
    update();
}

void CropperWidget::pointerAt(const QPointF& position, bool buttonDown) {
    // Rounding down picks the pixel that contains the point: 10.4 at a ratio of 1.5 is 15.6, pixel
    // 15. Left of the widget, where a drag may lead, -0.5 becomes -1 and not 0.
    const int x = static_cast<int>(std::floor(position.x() * _ratio));
    const int y = static_cast<int>(std::floor(position.y() * _ratio));
    const PointerMove move = movePointer(_square, _activeHandle, x, y, buttonDown, reach(), _pixels, _pixels);
    setCursor(_editable ? cursorShape(move.cursor) : Qt::ArrowCursor);
    if (move.dragged && _editable) changedSquare();
}

void CropperWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && _editable) {
        setFocus(Qt::MouseFocusReason);
        pointerAt(event->position(), true);
    }
}

void CropperWidget::mouseMoveEvent(QMouseEvent* event) {
    // For a move event button() is empty; the held buttons are in buttons().
    if (_editable) pointerAt(event->position(), (event->buttons() & Qt::LeftButton) != 0);
}

void CropperWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && _editable) pointerAt(event->position(), false);
}

void CropperWidget::keyPressEvent(QKeyEvent* event) {
    CropKey key;
    switch (event->key()) {
    case Qt::Key_Left: key = CropKey::Left; break;
    case Qt::Key_Right: key = CropKey::Right; break;
    case Qt::Key_Up: key = CropKey::Up; break;
    case Qt::Key_Down: key = CropKey::Down; break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: key = CropKey::Grow; break;
    case Qt::Key_Minus: key = CropKey::Shrink; break;
    // Keys not used here go to the base class, which ignores them so that the parent widget can
    // have them.
    default: QWidget::keyPressEvent(event); return;
    }
    if (!_editable || _picture.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // At a ratio of 1.5 a plain key press moves 12 display pixels.
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 1 : static_cast<int>(std::lround(KeyStep * _ratio));
    if (pressCropKey(_square, key, step, _pixels, _pixels)) changedSquare();
}

void CropperWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (_display.isNull()) return;
    // Drawn in display pixels, as the square is kept.
    painter.scale(1.0 / _ratio, 1.0 / _ratio);
    painter.drawImage(QPoint(0, 0), _display);
    if (!_editable) return;
    const CropSquare& s = _square;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    // A one-pixel pen covers one pixel more than the rectangle's width. With halfSize 50 the white
    // outline spans 100 pixels, this black one 102 and the inner one 98, so white lies between two
    // black lines and shows on light and dark pictures.
    painter.drawRect(s.left() - 1, s.top() - 1, 2 * s.halfSize + 1, 2 * s.halfSize + 1);
    painter.drawRect(s.left() + 1, s.top() + 1, 2 * s.halfSize - 3, 2 * s.halfSize - 3);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(s.left(), s.top(), 2 * s.halfSize - 1, 2 * s.halfSize - 1);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = reach() / 2.0;
    for (int handle : CROP_HANDLE_PAINT_ORDER) {
        const CropPoint p = handlePoint(s, handle);
        // The half moves the centre from the pixel's corner to its middle.
        const QPointF centre(p.x + 0.5, p.y + 0.5);
        QRadialGradient sphere(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
        sphere.setColorAt(0, QColor(235, 235, 235));
        sphere.setColorAt(1, QColor(90, 90, 90));
        painter.setPen(QPen(QColor(60, 60, 60), 1));
        painter.setBrush(sphere);
        // Half the pen's width lies outside the ellipse, so the radius is cut by 0.5 to keep the
        // sphere within reach().
        painter.drawEllipse(centre, radius - 0.5, radius - 0.5);
    }
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().highlight(), 2 * _ratio));
        // The pen is centred on the rectangle, so an inset of half its width keeps the whole focus
        // frame inside the widget.
        painter.drawRect(QRectF(_ratio, _ratio, _pixels - 2 * _ratio, _pixels - 2 * _ratio));
    }
}

} // namespace kw::wv
