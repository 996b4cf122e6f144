// The image cropper as a Qt widget: the photograph with the square choice over it and nine grey spheres to drag,
// moved and resized with the keys too. The geometry is CropGeometry's and the photograph CropPicture's; a timer
// turns a changed choice into a cropped image for the listener, so that dragging stays smooth.
#pragma once

#include "config_tool/CropGeometry.h"
#include "config_tool/CropPicture.h"
#include "config_tool/PictureCropper.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kw::wv {

class Image;
class PictureDecoder;

class CropperWidget : public QWidget, public PictureCropper {
public:
    static const int REBUILD_PERIOD_MS = 2500;
    // side: the box's side in the widget's own units (its pixels at 100 %); the photograph is shown and cropped
    // in the display's pixels, so that it stays sharp on a scaled display.
    CropperWidget(int side, const PictureDecoder* decoder, QWidget* parent = nullptr);
    ~CropperWidget() override;

    // Gets every cropped image (editable, image), which stays the cropper's until its next rebuild or load.
    void setListener(std::function<void(bool, Image*)> listener) { _listener = std::move(listener); }

    bool load(const String& path, String& failure) override;
    bool show(const String& path, CropPicture& picture, String& failure) override;
    void clear(const Color& color) override;
    void resetCrop() override;
    void setCrop(int x1, int y1, int x2, int y2) override;
    void getCrop(int& x1, int& y1, int& x2, int& y2) const override;
    bool isChanged() const override { return _changed; }
    void setChanged(bool changed) override { _changed = changed; }
    bool isEditable() const override { return _editable; }
    void setEditable(bool editable) override;
    void flush() override;

    const CropSquare& getSquare() const { return _square; }
    // The box's side in display pixels, the unit of the square.
    int getPixelSide() const { return _pixels; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void forgetPicture();
    void showDecoded();
    void pointerAt(const QPointF& position, bool buttonDown);
    void changedSquare();
    int reach() const;

    const PictureDecoder* _decoder;
    std::function<void(bool, Image*)> _listener;
    int _side;
    int _pixels;
    qreal _ratio;
    QTimer _rebuildTimer;
    QImage _display;
    CropPicture _picture;
    std::unique_ptr<Image> _cropped;
    CropSquare _square;
    int _activeHandle = NO_HANDLE;
    bool _editable = true;
    bool _changed = false;
    bool _dirty = true;
};

} // namespace kw::wv
