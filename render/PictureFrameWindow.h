// The one drawing surface of every run mode: a GL window holding the scene of the current picture frame, the
// help banner of the screensaver, and the window procedure that turns input into exit requests.
#pragma once

#include "render/GLWindow.h"
#include "render/HelpBanner.h"
#include "render/PictureFrameSelection.h"

namespace kw::wv {

class GLTexture;
class Image;
class PictureFrameSet;

class PictureFrameWindow : public GLWindow, public PictureFrameStage {
public:
    // The module instance is not needed: the window class belongs to the program's module.
    PictureFrameWindow(HINSTANCE instance, HWND parent, int x, int y, int width, int height);
    bool render() override;
    ~PictureFrameWindow() override;

    void resetScene() override;
    void addPictureFrame(PictureFrameDescription* description) override;
    void setCamera(float angle, float distance, float eyeHeight, float targetHeight);
    PictureFrameSet* getScene() const { return _scene; }

private:
    void captureFrame();

    PictureFrameSet* _scene;
    GLTexture* _helpBanner;
    float _lastTime;
    HelpBanner _banner;
    unsigned _lastCapture = 0;
    int _frames = 0;
    unsigned _firstFrame = 0;
};

LRESULT CALLBACK pictureFrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The configuration tool's live preview: a picture on the material of the loaded figure only (the description
// keeps its own), or the description's own picture changed.
void setMaterialTexture(PictureFrameDescription* description, const String& material, const String& textureName);
void setMaterialImage(PictureFrameDescription* description, const String& material, const String& textureName,
                      Image* image);

} // namespace kw::wv
