// Projection and viewing matrices.
#include "animation/Matrix4f.h"

namespace kw {

// Fills every element of a matrix for an eye space looking down −z, so no earlier setup is needed;
// setPerspective() goes through a symmetric setFrustum(), while setLookAt() stands alone.
void Matrix4f::setFrustum(float l, float r, float b, float t, float n, float f) {
    for (int i = 0; i < 16; i++) {
        _data[i] = 0.0f;
    }
    _data[0] = 2.0f * n / (r - l);
    _data[5] = 2.0f * n / (t - b);
    _data[8] = (r + l) / (r - l);
    _data[9] = (t + b) / (t - b);
    // With n = 1 and f = 3 this is −2 and element 14 is −3, so z = −1 maps to −1 and z = −3 to 3/3
    // = 1.
    _data[10] = -(f + n) / (f - n);
    _data[11] = -1.0f;
    _data[14] = -(2.0f * n * f) / (f - n);
}

void Matrix4f::setPerspective(float fovy, float aspect, float n, float f) {
    float top = n * static_cast<float>(Util::tan(fovy * 0.5f));
    float right = top * aspect;
    setFrustum(-right, right, -top, top, n, f);
}

void Matrix4f::setLookAt(const Vector3f& eye, const Vector3f& center, const Vector3f& up) {
    Vector3f fw;
    fw.sub(eye, center);
    fw.normalize();
    Vector3f side = Vector3f::cross(up, fw);
    side.normalize();
    // Already unit length, since fw and side are perpendicular unit vectors.
    Vector3f u = Vector3f::cross(fw, side);
    _data[0] = side.x;
    _data[4] = side.y;
    _data[8] = side.z;
    _data[1] = u.x;
    _data[5] = u.y;
    _data[9] = u.z;
    _data[2] = fw.x;
    _data[6] = fw.y;
    _data[10] = fw.z;
    _data[12] = -Vector3f::dot(side, eye);
    _data[13] = -Vector3f::dot(u, eye);
    _data[14] = -Vector3f::dot(fw, eye);
    _data[3] = _data[7] = _data[11] = 0.0f;
    _data[15] = 1.0f;
}

} // namespace kw
