// The configuration tool's live preview: an OpenGL widget with a compatibility-profile context, in which the
// product's stage draws the current picture frame through the one frame loop, about 30 frames a second.
#pragma once

#include "config_tool/PicturePreview.h"
#include "figure/SkinningPasses.h"
#include "scene/FrameLoop.h"

#include <QOpenGLWidget>
#include <QTimer>

#include <functional>
#include <memory>

namespace kw::wv {

class Stage;
struct Library;

class PreviewWidget : public QOpenGLWidget, public PicturePreview, private FrameSurface {
public:
    static const int FRAME_PERIOD_MS = 33;

    // side: the square's side in the widget's units. passes: the copy of the figures' frame passes the program
    // chose. beforeFrame runs before each frame is posed (the sliders); ready once the context and the stage exist,
    // before the first frame.
    PreviewWidget(const Library& library, int side, SkinningPasses passes, std::function<void()> beforeFrame,
                  std::function<void()> ready, QWidget* parent = nullptr);
    ~PreviewWidget() override;

    // The stage, with the widget's context made current for the change (and left current: the figures' colours and
    // pictures change in it too while a command runs).
    void resetScene() override;
    void addPictureFrame(PictureFrameDescription* description) override;
    void setMaterialImage(PictureFrameDescription* description, const String& material, const String& texture,
                          Image* image) override;
    bool isReady() const { return _stage != nullptr; }

    // The format every context of the program asks for: OpenGL 2.1, compatibility profile (fixed function).
    static void requestCompatibilityContext();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void handleInput() override;
    void beginFrame() override {}
    SurfaceSize getSize() const override;
    void presentFrame() override;

    const Library& _library;
    const SkinningPasses _passes;
    std::function<void()> _beforeFrame;
    std::function<void()> _ready;
    QTimer _frameTimer;
    std::unique_ptr<Stage> _stage;
    std::unique_ptr<FrameLoop> _loop;
    struct Capture;
    std::unique_ptr<Capture> _capture;
};

} // namespace kw::wv
