// Where the scene is seen from: an eye circling the vertical axis, looking at a point on it, through the one lens
// every picture of the product uses.
#pragma once

#include "animation/Matrix4f.h"

namespace kw::wv {

struct Camera {
    float angle;        // radians about the vertical axis
    float distance;     // horizontal distance of the eye from the axis
    float eyeHeight;
    float targetHeight;
    // The width / height the picture is composed for: a narrower surface sees as far to the sides as this one
    // (and more up and down), so that nothing is cut at its sides.
    float composedAspect;
};

// The whole figure, arms spread, as the screensaver and its preview show it on a 4:3 screen.
constexpr Camera screensaverCamera = {0.0f, 4.0f, 0.7f, 0.7f, 4.0f / 3.0f};
// Closer, framing the photo panel in the configuration dialog's small square window.
constexpr Camera configurationCamera = {0.0f, 1.75f, 0.8f, 0.8f, 1.0f};

Matrix4f cameraView(const Camera& camera);
// The lens for a surface of that width / height: an 18° field of view from top to bottom, near 1 and far 100; on a
// surface narrower than the camera's composed aspect, the sideways field of that aspect instead.
Matrix4f cameraProjection(const Camera& camera, float aspect);

} // namespace kw::wv
