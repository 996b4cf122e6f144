// What a picture frame description needs of the figure shown for it. The figure code implements it and builds
// the figure; the description owns the one it was given and passes the user's material changes on to it, so the
// description code never depends on how figures are loaded or drawn.
#pragma once

#include "foundation/Color.h"
#include "foundation/String.h"

namespace kw {
namespace wv {

class AnimationSystem;
class PictureFrame;
class PictureFrameDescription;

class LiveFigure {
public:
    virtual ~LiveFigure() = default;

    // The figure as the scene and the tools use it.
    virtual PictureFrame* getPictureFrame() = 0;

    virtual bool setMaterialColor(const String& material, const Color& color) = 0;
    virtual bool setMaterialTexture(const String& material, const String& textureName) = 0;
    virtual bool deleteTexture(const char* name) = 0;
};

// Why a figure did not load; None when it did.
enum class FigureLoadError { None, Skeleton, Textures, Mesh, Animations };

// The text the scene logs for a failure: "Couldn't load skeleton", "Couldn't load textures", "Couldn't load mesh",
// "Could't load in animations"; empty for None.
const char* getFigureLoadText(FigureLoadError error);

// Builds the live figure of a description into an animation system, reading the files the description names
// (skeleton, meshes, pictures, clips) in folder, the library's; on a failure it frees what was loaded, says why in
// error and returns null.
typedef LiveFigure* (*FigureBuilder)(AnimationSystem* system, PictureFrameDescription* description,
                                     const String& folder, FigureLoadError& error);

} // namespace wv
} // namespace kw
