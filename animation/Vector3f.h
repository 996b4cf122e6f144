// Three-float value for points, offsets and normals. Plain data, no heap, freely copied; the
// small-length rule of normalize() is shared by every normalisation in the animation engine.
#pragma once

#include "foundation/Util.h"

namespace kw {

// Squared lengths at or below this are left alone instead of being rescaled, which keeps a zero vector
// or quaternion from turning into NaNs.
constexpr float NormalizeEpsilon = 1e-15f;

class Vector3f {
public:
    float x;
    float y;
    float z;

    Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    Vector3f(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    void set(float v) { x = y = z = v; }

    void sub(const Vector3f& a, const Vector3f& b) {
        x = a.x - b.x;
        y = a.y - b.y;
        z = a.z - b.z;
    }

    void add(const Vector3f& v) {
        x += v.x;
        y += v.y;
        z += v.z;
    }

    void addScaled(float s, const Vector3f& v) {
        x = s * v.x + x;
        y = s * v.y + y;
        z = s * v.z + z;
    }

    void scale(float s) {
        x *= s;
        y *= s;
        z *= s;
    }

    void divide(float s) {
        float k = 1.0f / s;
        scale(k);
    }

    static float dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    static Vector3f cross(const Vector3f& a, const Vector3f& b) {
        return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }

    float lengthSquared() const { return x * x + y * y + z * z; }

    // √s for ordinary vectors; for tiny ones the squared length itself, which is just as negligible and
    // avoids the square root of a denormal.
    float length() const {
        float s = lengthSquared();
        return s > NormalizeEpsilon ? static_cast<float>(Util::sqrt(s)) : s;
    }

    void normalize() {
        float s = lengthSquared();
        if (s > NormalizeEpsilon) {
            float len = static_cast<float>(Util::sqrt(s));
            x /= len;
            y /= len;
            z /= len;
        }
    }
};

} // namespace kw
