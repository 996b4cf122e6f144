// A picture frame window's part without a window: the scene of the current picture frame seen through one camera,
// and the help banner over it. The program's windows and the native demo each hold one.
#pragma once

#include "figure/SkinningPasses.h"
#include "scene/Camera.h"
#include "scene/HelpBanner.h"
#include "scene/PictureFrameSelection.h"

#include <memory>

namespace kw::wv {

class GLTexture;
class PictureFrameSet;

class Stage : public PictureFrameStage {
public:
    // aspect: width / height of the surface until the first reshape; folder: the library's, where the figures'
    // files and the banner picture are. The figures' frame passes run in the copy the run's owner chose for this
    // machine (SkinningPasses::fastest()).
    Stage(float aspect, const Camera& camera, const String& folder, SkinningPasses passes);
    ~Stage() override;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    void resetScene() override;
    void addPictureFrame(PictureFrameDescription* description) override { addFigure(description); }
    // Loads the description's figure into the scene; false (logged) when it failed to load.
    bool addFigure(PictureFrameDescription* description);
    // Uploads the banner picture, a file of the folder, into the current context; false when it could not be
    // read, and without one no banner is drawn.
    bool loadHelpBanner(const char* name);

    // The surface is width × height pixels: the frames fill it, seen through the lens in its proportions. A size
    // of 0 (not known) keeps the viewport the context has and the aspect given so far.
    void reshape(int width, int height);

    // One frame at t seconds: the figures posed and lit with the given opacity and drawn, the banner over them
    // when asked, moved by the time since the last frame (at most a tenth of a second, so that a long pause does
    // not make it jump).
    void draw(float t, int fadeAlpha, bool showBanner);

    PictureFrameSet* getScene() const { return _scene.get(); }
    const HelpBanner& getBanner() const { return _banner; }

private:
    float _aspect;
    int _width = 0;
    int _height = 0;
    Camera _camera;
    SkinningPasses _passes;
    String _folder;
    std::unique_ptr<PictureFrameSet> _scene;
    std::unique_ptr<GLTexture> _bannerTexture;
    HelpBanner _banner;
    float _lastTime = -200000.0f;
};

} // namespace kw::wv
