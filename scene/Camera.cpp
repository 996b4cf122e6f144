/*
 * Turns a Camera into the view and projection matrices, both computed afresh from the values
 * passed in.
 */
#include "scene/Camera.h"

#include "animation/Vector3f.h"

#include <cmath>

namespace kw::wv {

Matrix4f cameraView(const Camera& camera) {
    // Angle 0 puts the eye on the positive z axis; a quarter turn moves it to positive x.
    const Vector3f eye(std::sin(camera.angle) * camera.distance, camera.eyeHeight,
                       std::cos(camera.angle) * camera.distance);
    Matrix4f view;
    view.setLookAt(eye, Vector3f(0.0f, camera.targetHeight, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
    return view;
}

Matrix4f cameraProjection(const Camera& camera, float aspect) {
    const float fieldOfView = 0.31415927f, nearPlane = 1.0f, farPlane = 100.0f;
    Matrix4f projection;
    if (aspect >= camera.composedAspect) {
        projection.setPerspective(fieldOfView, aspect, nearPlane, farPlane);
    } else {
        // Fixes the half width and derives the height from it: composed for 4:3 and shown at
        // aspect 1, right is 0.158 × 1.333 = 0.211, and top is also 0.211 instead of 0.158.
        const float right = nearPlane * std::tan(fieldOfView * 0.5f) * camera.composedAspect;
        const float top = right / aspect;
        projection.setFrustum(-right, right, -top, top, nearPlane, farPlane);
    }
    return projection;
}

} // namespace kw::wv
