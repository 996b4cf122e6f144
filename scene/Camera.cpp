#include "scene/Camera.h"

#include "animation/Vector3f.h"

#include <cmath>

namespace kw::wv {

Matrix4f cameraView(const Camera& camera) {
    const Vector3f eye(std::sin(camera.angle) * camera.distance, camera.eyeHeight,
                       std::cos(camera.angle) * camera.distance);
    Matrix4f view;
    view.setLookAt(eye, Vector3f(0.0f, camera.targetHeight, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
    return view;
}

Matrix4f cameraProjection(float aspect) {
    Matrix4f projection;
    projection.setPerspective(0.31415927f, aspect, 1.0f, 100.0f);
    return projection;
}

} // namespace kw::wv
