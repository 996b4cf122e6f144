// The scene of a picture frame window: the picture frames being shown (in practice one), the animation system
// that drives them and the camera they are seen through. Plain OpenGL 1.1; the window that owns it is elsewhere.
#pragma once

#include "animation/Matrix4f.h"
#include "figure/SkinningPasses.h"
#include "foundation/Dar.h"
#include "foundation/String.h"
#include "scene/Camera.h"

namespace kw::wv {

class AnimationSystem;
class PictureFrameDescription;

class PictureFrameSet {
public:
    // The figures' frame passes run in the given copy (SkinningPasses::fastest() for this machine); their files
    // are read in folder, the library's.
    PictureFrameSet(float aspect, SkinningPasses passes, const String& folder);
    // Unloads every item's figure before the animation system they are bound into goes.
    ~PictureFrameSet();
    PictureFrameSet(const PictureFrameSet&) = delete;
    PictureFrameSet& operator=(const PictureFrameSet&) = delete;

    // Loads the description's figure; a figure that fails to load is logged, unloaded and not added.
    bool add(PictureFrameDescription* description);
    // Absolute time in seconds (the tick count's); the figures' opacity of this frame, 0 (black) to 255.
    void update(float time, int fadeAlpha);
    // Clears to black and draws every figure through the camera; the matrices stay loaded for overlays.
    void render();

    void setCamera(const Camera& camera) { _camera = camera; }
    // Width / height of the surface the scene is drawn into.
    void setAspect(float aspect) { _aspect = aspect; }
    const Camera& getCamera() const { return _camera; }
    const Matrix4f& getView() const { return _view; }
    const Matrix4f& getProjection() const { return _projection; }
    int getCount() const { return _items.getCount(); }

private:
    Dar<PictureFrameDescription*> _items; // borrowed
    AnimationSystem* _animationSystem;
    SkinningPasses _passes;
    String _folder;
    Camera _camera = screensaverCamera;
    float _aspect;
    Matrix4f _view;
    Matrix4f _projection;
};

} // namespace kw::wv
