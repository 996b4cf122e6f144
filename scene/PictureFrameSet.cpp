/*
 * Owns the animation system and lends it to each figure loaded through a borrowed description. Per
 * frame, update() advances the figures and then the animation system to the same time, and
 * render() draws them with matrices computed from the camera and aspect.
 */
#include "scene/PictureFrameSet.h"

#include "animation/AnimationSystem.h"
#include "description/PictureFrameDescription.h"
#include "figure/PictureFrame.h"
#include "foundation/GL.h"
#include "foundation/Util.h"

namespace kw::wv {

PictureFrameSet::PictureFrameSet(float aspect, SkinningPasses passes, const String& folder)
    : _animationSystem(new AnimationSystem()), _passes(passes), _folder(folder), _aspect(aspect) {
    _view.setIdentity();
    _projection.setIdentity();
}

PictureFrameSet::~PictureFrameSet() {
    // The descriptions outlive this loop; only their figures are unloaded, while the animation
    // system still exists.
    for (int i = 0; i < _items.getCount(); ++i) _items[i]->unload();
    delete _animationSystem;
}

bool PictureFrameSet::add(PictureFrameDescription* description) {
    FigureLoadError error = description->load(_animationSystem, _folder, PictureFrame::build);
    if (error != FigureLoadError::None) {
        Util::printf("PictureFrameSet::add() failed \"%s\"\n", getFigureLoadText(error));
        description->unload();
        return false;
    }
    _items.append(description);
    return true;
}

void PictureFrameSet::update(float time, int fadeAlpha) {
    for (int i = 0; i < _items.getCount(); ++i) {
        // An item without a figure is skipped, here and in render().
        if (PictureFrame* figure = _items[i]->getPictureFrame()) figure->update(time, _passes, fadeAlpha);
    }
    _animationSystem->update(time);
}

void PictureFrameSet::render() {
    // Recomputed on each render, so a new camera or aspect takes effect with the next one; until
    // the first, getView() and getProjection() return identity.
    _view = cameraView(_camera);
    _projection = cameraProjection(_camera, _aspect);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(_projection.getData());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(_view.getData());

    for (int i = 0; i < _items.getCount(); ++i) {
        if (PictureFrame* figure = _items[i]->getPictureFrame()) figure->render();
    }
}

} // namespace kw::wv
