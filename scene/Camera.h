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
};

// The whole figure, as the screensaver and its preview show it.
constexpr Camera screensaverCamera = {0.0f, 4.0f, 0.7f, 0.7f};
// Closer, framing the photo panel in the configuration dialog's small window.
constexpr Camera configurationCamera = {0.0f, 1.75f, 0.8f, 0.8f};

Matrix4f cameraView(const Camera& camera);
// The lens: an 18° field of view, near 1 and far 100.
Matrix4f cameraProjection(float aspect);

} // namespace kw::wv
