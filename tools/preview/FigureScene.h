// One loaded figure in an animation system of its own, posed and drawn the way the program's scene does it:
// the clip bound at time 0, the system and the meshes updated to the asked time, then the meshes drawn.
#pragma once

#include "description/PictureFrameDescription.h"
#include "figure/SkinningPasses.h"

#include <string>

namespace kw { namespace wv {
class AnimationSystem;
class PictureFrame;
} }

namespace kw { namespace wv { namespace tools {

class FigureScene {
public:
    // A preview copy of the class that plays only the named clip (the program's preview mode); the figure's files
    // are read in the library's folder, and the meshes' frame passes run in the given copy.
    FigureScene(const PictureFrameDescription& cls, const std::string& clip, const String& folder,
                SkinningPasses passes);
    // The instance itself, playing its own weighted choice of clips.
    FigureScene(PictureFrameDescription* instance, const String& folder, SkinningPasses passes);
    ~FigureScene();
    FigureScene(const FigureScene&) = delete;
    FigureScene& operator=(const FigureScene&) = delete;

    // Why the figure did not load, or empty.
    const std::string& getError() const { return _error; }
    bool isLoaded() const { return _error.empty(); }
    float getClipLength() const { return _clipLength; }
    PictureFrame* getPictureFrame() const { return _description->getPictureFrame(); }

    // Poses the figure at t seconds into its clip (preview copies).
    void pose(float t);
    // Advances the figure the way the screensaver's frame does (instances): clip choice, blending, skinning.
    void advance(float t);
    // Draws with the current GL matrices: depth test, back-face culling.
    void draw();

private:
    void load(PictureFrameDescription* description, const String& folder);
    void updateMeshes();

    PictureFrameDescription* _owned;
    PictureFrameDescription* _description;
    AnimationSystem* _system;
    std::string _error;
    std::string _clip;
    float _clipLength;
    const SkinningPasses _passes;
};

} } } // namespace kw::wv::tools
