// Where the scene is seen from: an eye circling the vertical axis, looking at a point on it.
#pragma once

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

} // namespace kw::wv
