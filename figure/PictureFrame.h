// One loaded, animated figure of a picture frame description: its skeleton, meshes, material textures and
// motion clips, registered with the scene's animation system. It keeps starting weighted random clips, deforms
// and colours its meshes every frame, and lets the configuration tool change material colours and pictures.
#pragma once

#include "figure/DeformableMesh.h"

#include "animation/AnimationListener.h"
#include "description/LiveFigure.h"
#include "foundation/Dar.h"
#include "foundation/String.h"

namespace kw {
namespace wv {

class Animation;
class AnimationSystem;
class Bone;
class DeformableMesh;
class GLTexture;
class Image;
class PictureFrameDescription;

class PictureFrame : public AnimationListener, public LiveFigure {
public:
    // The builder a description loads its figure with: loads everything from the files of folder, or frees what
    // was loaded and says which step failed.
    static LiveFigure* build(AnimationSystem* system, PictureFrameDescription* description, const String& folder,
                             FigureLoadError& error);
    // The clip's end is known from bind() already.
    void animationEnded(const char* /*animationName*/, const char* /*entityName*/, float /*endTime*/) override {}
    ~PictureFrame() override;
    PictureFrame(const PictureFrame&) = delete;
    PictureFrame& operator=(const PictureFrame&) = delete;

    // The frame at time t, lit with the frame's opacity (the fade), in the copy of the passes the scene chose.
    void update(float t, SkinningPasses passes, int fadeAlpha = DeformableMesh::Opaque);
    void render();

    PictureFrame* getPictureFrame() override { return this; }

    bool setMaterialColor(const String& material, const unsigned char rgba[4]);
    bool setMaterialColor(const String& material, const Color& color) override;
    bool setMaterialTexture(const String& material, const String& textureName) override;
    // The image stays the caller's.
    bool setMaterialImage(const String& material, const String& name, Image* image);
    bool deleteTexture(const char* name) override;
    void deleteUnusedTextures();

    // Each file by its name in the figure's folder; the diagnostics name it as the description does.
    bool loadTexture(const char* fileName, const char* name);
    bool loadTextures();
    bool loadAnimations();
    bool loadAnimation(const char* name);
    bool loadMeshes(const char* fileName);

    // The play list entry that a number r in [0, 1] picks: the last entry takes whatever the others leave.
    int chooseAnimation(float r) const;

    const Dar<DeformableMesh*>& getMeshes() const { return _meshes; }
    Bone* getSkeleton() const { return _skeleton; }
    const Dar<GLTexture*>& getTextures() const { return _textures; }
    GLTexture* getTexture(const char* name) const;
    const Dar<Animation*>& getAnimations() const { return _animations; }
    const Dar<String>& getAnimationNames() const { return _animationNames; }
    const Dar<float>& getAnimationProbabilities() const { return _animationProbabilities; }
    float getNextChangeTime() const { return _nextChangeTime; }

private:
    PictureFrame(AnimationSystem* system, PictureFrameDescription* description, const String& folder);
    FigureLoadError load();
    void abandon();
    void buildPlayList();
    void startNextClip(float t);
    int findTexture(const char* name) const;
    bool isUsed(const GLTexture* texture) const;
    int showTexture(const String& material, GLTexture* texture);
    // Frees the textures, the skeleton and the meshes; what becomes of the clips is the caller's choice.
    void release();
    void keepClips();

    PictureFrameDescription* _description;
    // The library's folder, where the description's files and the pictures are.
    String _folder;
    Dar<DeformableMesh*> _meshes;
    Bone* _skeleton;
    AnimationSystem* _animationSystem;
    Dar<String> _animationNames;
    Dar<float> _animationProbabilities;
    float _nextChangeTime;
    Dar<GLTexture*> _textures;
    Dar<Animation*> _animations;
};

} // namespace wv
} // namespace kw
