// Quaternion operations that need trigonometry.
#include "animation/Quatf.h"

namespace kw {

void Quatf::fromEuler(float ax, float ay, float az) {
    // One half-angle quaternion per axis.
    float hx = ax * 0.5f;
    float hy = ay * 0.5f;
    float hz = az * 0.5f;
    Quatf qx(static_cast<float>(Util::sin(hx)), 0.0f, 0.0f, static_cast<float>(Util::cos(hx)));
    Quatf qy(0.0f, static_cast<float>(Util::sin(hy)), 0.0f, static_cast<float>(Util::cos(hy)));
    Quatf qz(0.0f, 0.0f, static_cast<float>(Util::sin(hz)), static_cast<float>(Util::cos(hz)));
    // The product qx·(qy·qz).
    Quatf t;
    t.multiply(qy, qz);
    multiply(qx, t);
}

void Quatf::slerp(float t, const Quatf& a, const Quatf& b) {
    // Cosine of the angle, flipped onto the shorter arc.
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float sign = 1.0f;
    if (d < 0.0f) {
        d = -d;
        sign = -1.0f;
    }
    // Weights; nearly equal rotations fall back to a linear mix to stay clear of 1/sin(0).
    float wa;
    float wb;
    if (1.0f - d > 0.0001f) {
        float theta = static_cast<float>(Util::acos(d));
        float k = 1.0f / static_cast<float>(Util::sin(theta));
        wa = static_cast<float>(Util::sin((1.0f - t) * theta)) * k;
        wb = sign * static_cast<float>(Util::sin(t * theta)) * k;
    } else {
        wa = 1.0f - t;
        wb = sign * t;
    }
    // Mix (the target may alias a or b, so compute into locals first).
    float rx = wa * a.x + wb * b.x;
    float ry = wa * a.y + wb * b.y;
    float rz = wa * a.z + wb * b.z;
    float rw = wa * a.w + wb * b.w;
    x = rx;
    y = ry;
    z = rz;
    w = rw;
}

} // namespace kw
