// The proportions of a picture frame figure and the builder that turns them into bones, skinning shapes and
// meshes. The torso is the frame: a moulded border round the photo panel, with head, arms and legs attached.
#pragma once

#include "tools/content/FigureModel.h"

namespace kw {
namespace wv {
namespace tools {

struct FigureParams {
    // Photo panel (a square, so the 256 x 256 picture keeps its shape) and its border.
    float panelHalf = 0.25f;
    float panelCentreY = 0.80f;
    float border = 0.06f;
    float frameBack = -0.05f, frameLip = 0.05f, frameCrown = 0.075f;
    float panelZ = 0.035f;
    // Head and neck.
    float neckRadius = 0.03f;
    float headRadius = 0.09f;
    float headGap = 0.0f;  // from the border's top to the head's bottom
    bool hat = false;      // a top hat instead of a tuft of hair
    // Arms hang beside the frame; legs start under it.
    float armRadius = 0.04f;
    float handRadius = 0.052f;
    float upperArm = 0.23f, lowerArm = 0.20f;
    float legRadius = 0.048f;
    float hipX = 0.11f;
    float upperLeg = 0.16f, lowerLeg = 0.15f;
    Vector3f shoeRadii = Vector3f(0.065f, 0.045f, 0.1f);
    // Material names, in the order the configuration tool offers their colours.
    std::string frameMaterial = "frame", skinMaterial = "skin", armMaterial = "arms", legMaterial = "legs",
                shoeMaterial = "shoes", headwearMaterial = "hair", faceMaterial = "face";
};

class FigureDesign {
public:
    explicit FigureDesign(const FigureParams& params) : _p(params) {}

    FigureModel build() const;

    // Where the hips bone rests: motion files place the root there (and move it from there).
    Vector3f getHipsPosition() const;
    float getFeetBottom() const;

private:
    void buildSkeleton(FigureModel& m) const;
    void buildTorso(FigureModel& m) const;
    void buildHead(FigureModel& m) const;
    void buildArms(FigureModel& m) const;
    void buildLegs(FigureModel& m) const;

    float frameTop() const { return _p.panelCentreY + _p.panelHalf + _p.border; }
    float frameBottom() const { return _p.panelCentreY - _p.panelHalf - _p.border; }
    float frameHalfWidth() const { return _p.panelHalf + _p.border; }
    float headCentreY() const { return frameTop() - 0.01f + _p.headGap + _p.headRadius; }
    float shoulderX() const { return frameHalfWidth() + _p.armRadius + 0.004f; }
    float shoulderY() const { return frameTop() - 0.09f; }
    float hipY() const { return frameBottom() + 0.02f; }

    FigureParams _p;
};

} // namespace tools
} // namespace wv
} // namespace kw
