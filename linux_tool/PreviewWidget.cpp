/*
 * Runs the stage and its frame loop from Qt's OpenGL callbacks. initializeGL() builds both once
 * the context exists and starts the timer; each tick requests a repaint, and paintGL() runs one
 * frame with this widget as the loop's surface. The scene methods are called between frames, so
 * they make the context current themselves and then ask for a repaint.
 */
#include "linux_tool/PreviewWidget.h"

#include "description/PictureFrameDescription.h"
#include "figure/PictureFrame.h"
#include "foundation/Util.h"
#include "library/Library.h"
#include "scene/Camera.h"
#include "scene/Stage.h"
#ifdef ZT_FRAME_CAPTURE
#include "scene/FrameCapture.h"
#endif

#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cmath>

namespace kw::wv {

// The test build (zintaro-config-capture) copies the frames to files on the test clock; the tool has nothing here.
struct PreviewWidget::Capture {
#ifdef ZT_FRAME_CAPTURE
    FrameCapture frames;
#endif
};

// Call this before the first OpenGL widget is created, since the default format applies only to
// contexts made later.
void PreviewWidget::requestCompatibilityContext() {
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    // Swapping does not wait for the screen's refresh; _frameTimer sets the pace.
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
}

PreviewWidget::PreviewWidget(const Library& library, int side, SkinningPasses passes,
                             std::function<void()> beforeFrame, std::function<void()> ready, QWidget* parent)
    : QOpenGLWidget(parent), _library(library), _passes(passes), _beforeFrame(std::move(beforeFrame)), _ready(std::move(ready)),
      _capture(new Capture()) {
    setFixedSize(side, side);
    _frameTimer.setTimerType(Qt::PreciseTimer);
    // The timer is only prepared here; initializeGL() starts it, so no tick comes before the stage
    // exists.
    connect(&_frameTimer, &QTimer::timeout, this, [this] { update(); });
}

PreviewWidget::~PreviewWidget() {
    // The figures' textures belong to this context.
    makeCurrent();
    // The loop was built on a reference to the stage, so it has to go first.
    _loop.reset();
    _stage.reset();
    doneCurrent();
}

void PreviewWidget::initializeGL() {
    const QSurfaceFormat format = context()->format();
    Util::printf("PreviewWidget::initializeGL()  OpenGL %d.%d, %s profile\n", format.majorVersion(),
                 format.minorVersion(),
                 format.profile() == QSurfaceFormat::CoreProfile ? "core" : "compatibility");
    _stage.reset(new Stage(1.0f, configurationCamera, _library.workingDirectory, _passes));
    _loop.reset(new FrameLoop(*_stage, *this, _library, nullptr, false));
    // The context is current and _stage is set, so the callback may already add figures through
    // addPictureFrame().
    if (_ready) _ready();
    _frameTimer.start(FRAME_PERIOD_MS);
}

void PreviewWidget::paintGL() {
    if (_loop) _loop->runFrame();
}

void PreviewWidget::handleInput() {
    if (_beforeFrame) _beforeFrame();
}

// The frame buffer is measured in device pixels: a side of 200 units at a ratio of 1.5 gives 300.
SurfaceSize PreviewWidget::getSize() const {
    const qreal ratio = devicePixelRatioF();
    return {static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio))};
}

void PreviewWidget::presentFrame() {
    // The widget shows the frame once paintGL returns.
#ifdef ZT_FRAME_CAPTURE
    const SurfaceSize size = getSize();
    _capture->frames.captureBackBuffer(size.width, size.height);
    _capture->frames.frameShown();
#endif
}

void PreviewWidget::resetScene() {
    // Before initializeGL() the call is dropped, not queued; the ready callback is the earliest
    // time for scene changes.
    if (!_stage) return;
    makeCurrent();
    _stage->resetScene();
    update();
}

void PreviewWidget::addPictureFrame(PictureFrameDescription* description) {
    if (!_stage) return;
    makeCurrent();
    _stage->addFigure(description);
    update();
}

void PreviewWidget::setMaterialImage(PictureFrameDescription* description, const String& material,
                                     const String& texture, Image* image) {
    // A description without a figure has nothing to change yet, and the image is ignored. This
    // test stands in for the _stage check of the other scene methods.
    PictureFrame* figure = description->getPictureFrame();
    if (!figure) return;
    makeCurrent();
    figure->setMaterialImage(material, texture, image);
    update();
}

} // namespace kw::wv
