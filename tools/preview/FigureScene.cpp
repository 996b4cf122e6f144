// Posing drives the animation system directly (one bound clip, no random choice) so that a pose is a pure
// function of time; advancing goes through PictureFrame::update exactly as the screensaver frame does.
#include "tools/preview/FigureScene.h"

#include "animation/Animation.h"
#include "animation/AnimationSystem.h"
#include "figure/Bone.h"
#include "figure/DeformableMesh.h"
#include "figure/PictureFrame.h"
#include "foundation/GL.h"

namespace kw { namespace wv { namespace tools {

FigureScene::FigureScene(const PictureFrameDescription& cls, const std::string& clip, const String& folder,
                         SkinningPasses passes)
    : _owned(new PictureFrameDescription(cls)), _description(_owned), _system(new AnimationSystem()), _clip(clip),
      _clipLength(0), _passes(passes) {
    _owned->setName("contactSheet");
    _owned->setPreview(true);
    _owned->setPreviewAnimation(clip.c_str());
    load(_owned, folder);
    if (!isLoaded()) return;
    float end = 0;
    if (!_system->bind("contactSheet", clip.c_str(), 0.0f, 1.0f, nullptr, end)) {
        _error = "couldn't bind " + clip;
        return;
    }
    _clipLength = end;
}

FigureScene::FigureScene(PictureFrameDescription* instance, const String& folder, SkinningPasses passes)
    : _owned(nullptr), _description(instance), _system(new AnimationSystem()), _clipLength(0), _passes(passes) {
    load(instance, folder);
}

FigureScene::~FigureScene() {
    // The figure goes first: the system must outlive every clip and variable it refers to.
    _description->unload();
    delete _owned;
    delete _system;
}

void FigureScene::load(PictureFrameDescription* description, const String& folder) {
    FigureLoadError error = description->load(_system, folder, PictureFrame::build);
    if (error != FigureLoadError::None) {
        _error = getFigureLoadText(error);
        description->unload();
    }
}

void FigureScene::updateMeshes() {
    PictureFrame* frame = _description->getPictureFrame();
    if (frame->getSkeleton() != nullptr) {
        frame->getSkeleton()->updateTransforms();
    }
    const Dar<DeformableMesh*>& meshes = frame->getMeshes();
    for (int i = 0; i < meshes.getCount(); ++i) {
        meshes[i]->updateVertices(_passes);
    }
}

void FigureScene::pose(float t) {
    if (!isLoaded()) return;
    _system->update(t);
    updateMeshes();
}

void FigureScene::advance(float t) {
    if (!isLoaded()) return;
    _description->getPictureFrame()->update(t, _passes);
    _system->update(t);
}

void FigureScene::draw() {
    if (!isLoaded()) return;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    _description->getPictureFrame()->render();
}

} } } // namespace kw::wv::tools
