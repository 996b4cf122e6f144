/*
 * Keeps one scene and the help banner, and hands them the time, size and opacity of each frame.
 * The constructor builds the first scene through resetScene, so the other methods use _scene
 * without a check. A later reset takes the stored camera and the latest aspect, but starts without
 * figures.
 */
#include "scene/Stage.h"

#include "figure/GLTexture.h"
#include "foundation/GL.h"
#include "foundation/Path.h"
#include "image/Image.h"
#include "image/JPEG.h"
#include "scene/PictureFrameSet.h"

namespace kw::wv {

namespace {
const float LongestBannerStep = 0.1f;
} // namespace

Stage::Stage(float aspect, const Camera& camera, const String& folder, SkinningPasses passes)
    : _aspect(aspect), _camera(camera), _passes(passes), _folder(folder) {
    resetScene();
}

// Defined here because the header only declares PictureFrameSet and GLTexture, and unique_ptr
// needs the complete types to delete them.
Stage::~Stage() = default;

void Stage::resetScene() {
    // The figures of the old scene are unloaded before the new one exists.
    _scene.reset();
    _scene.reset(new PictureFrameSet(_aspect, _passes, _folder));
    _scene->setCamera(_camera);
}

bool Stage::addFigure(PictureFrameDescription* description) { return _scene->add(description); }

bool Stage::loadHelpBanner(const char* name) {
    std::unique_ptr<Image> image(JPEG::load(inFolder(_folder, name).getText()));
    _bannerTexture.reset(image ? new GLTexture(*image, "help") : nullptr);
    return _bannerTexture != nullptr;
}

void Stage::reshape(int width, int height) {
    if (width <= 0 || height <= 0 || (width == _width && height == _height)) return;
    _width = width;
    _height = height;
    _aspect = static_cast<float>(width) / static_cast<float>(height);
    _scene->setAspect(_aspect);
}

void Stage::draw(float t, int fadeAlpha, bool showBanner) {
    if (_width > 0) glViewport(0, 0, _width, _height);
    float dt = t - _lastTime;
    // Caps the first frame too: _lastTime starts at -200000, so t = 0 would give a step of 200000
    // seconds.
    if (dt > LongestBannerStep) dt = LongestBannerStep;
    _lastTime = t;
    _scene->update(t, fadeAlpha);
    _scene->render();
    if (showBanner && _bannerTexture) _banner.draw(_bannerTexture->getId(), dt);
}

} // namespace kw::wv
