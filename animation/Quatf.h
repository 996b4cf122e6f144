// Rotation quaternion stored x, y, z, w (vector part first). Not kept normalised: blending accumulates
// weighted sums and normalises once at the end.
#pragma once

#include "animation/Vector3f.h"

namespace kw {

class Quatf {
public:
    float x;
    float y;
    float z;
    float w;

    Quatf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    Quatf(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    void set(float v) { x = y = z = w = v; }

    void addScaled(float s, const Quatf& q) {
        x = s * q.x + x;
        y = s * q.y + y;
        z = s * q.z + z;
        w = s * q.w + w;
    }

    void normalize() {
        float n = x * x + y * y + z * z + w * w;
        if (n > NormalizeEpsilon) {
            float k = 1.0f / static_cast<float>(Util::sqrt(n));
            x *= k;
            y *= k;
            z *= k;
            w *= k;
        }
    }

    // Hamilton product: applied to a vector, a·b rotates by b first and then by a. Safe when this is a or b.
    void multiply(const Quatf& a, const Quatf& b) {
        float rx = a.x * b.w + a.y * b.z + a.w * b.x - a.z * b.y;
        float ry = a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z;
        float rz = a.w * b.z + a.x * b.y + a.z * b.w - a.y * b.x;
        float rw = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
        x = rx;
        y = ry;
        z = rz;
        w = rw;
    }

    // Rx(ax)·Ry(ay)·Rz(az): a point turns about Z first, then Y, then X (fixed axes).
    void fromEuler(float ax, float ay, float az);

    // Shorter-arc interpolation from a (t = 0) to b (t = 1); neither normalised afterwards nor clamped in t.
    void slerp(float t, const Quatf& a, const Quatf& b);
};

} // namespace kw
