// 4×4 float matrix in column-major order (row r, column c at index 4·c + r), the layout OpenGL loads
// directly. Used for bone transforms, the camera and the projection; points are column vectors (M·p).
#pragma once

#include "animation/Quatf.h"
#include "animation/Vector3f.h"

namespace kw {

class Matrix4f {
public:
    // Deliberately uninitialised: every user starts with one of the setters.
    Matrix4f() {}

    float& operator[](int index) { return _data[index]; }
    float operator[](int index) const { return _data[index]; }
    float get(int row, int column) const { return _data[4 * column + row]; }
    const float* getData() const { return _data; }

    void setIdentity() {
        for (int i = 0; i < 16; i++) {
            _data[i] = 0.0f;
        }
        _data[0] = _data[5] = _data[10] = _data[15] = 1.0f;
    }

    void setTranslation(const Vector3f& v) {
        setIdentity();
        _data[12] = v.x;
        _data[13] = v.y;
        _data[14] = v.z;
    }

    // Also right for a non-unit q: the 2/|q|² factor removes its length.
    void setRotation(const Quatf& q) {
        float s = 2.0f / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        float xs = q.x * s, ys = q.y * s, zs = q.z * s;
        float wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
        float xx = q.x * xs, xy = q.x * ys, xz = q.x * zs;
        float yy = q.y * ys, yz = q.y * zs;
        float zz = q.z * zs;
        _data[0] = 1.0f - (yy + zz);
        _data[1] = xy + wz;
        _data[2] = xz - wy;
        _data[4] = xy - wz;
        _data[5] = 1.0f - (xx + zz);
        _data[6] = yz + wx;
        _data[8] = xz + wy;
        _data[9] = yz - wx;
        _data[10] = 1.0f - (xx + yy);
        _data[3] = _data[7] = _data[11] = 0.0f;
        _data[12] = _data[13] = _data[14] = 0.0f;
        _data[15] = 1.0f;
    }

    // this = a·b. Each row of a is read before that row of the result is written, so this may be a
    // (but never b).
    void multiply(const Matrix4f& a, const Matrix4f& b) {
        for (int r = 0; r < 4; r++) {
            float a0 = a._data[r], a1 = a._data[4 + r], a2 = a._data[8 + r], a3 = a._data[12 + r];
            for (int c = 0; c < 4; c++) {
                const float* bc = b._data + 4 * c;
                _data[4 * c + r] = a0 * bc[0] + a1 * bc[1] + a2 * bc[2] + a3 * bc[3];
            }
        }
    }

    // Inverse of a rotation-plus-translation matrix: transposed rotation, rotated and negated translation.
    void setRigidInverse(const Matrix4f& m) {
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) {
                _data[4 * c + r] = m._data[4 * r + c];
            }
        }
        float tx = m._data[12], ty = m._data[13], tz = m._data[14];
        _data[12] = -(tx * _data[0] + ty * _data[4] + tz * _data[8]);
        _data[13] = -(tx * _data[1] + ty * _data[5] + tz * _data[9]);
        _data[14] = -(tx * _data[2] + ty * _data[6] + tz * _data[10]);
        _data[3] = _data[7] = _data[11] = 0.0f;
        _data[15] = 1.0f;
    }

    Vector3f transformPoint(const Vector3f& p) const {
        return Vector3f(_data[0] * p.x + _data[4] * p.y + _data[8] * p.z + _data[12],
                        _data[1] * p.x + _data[5] * p.y + _data[9] * p.z + _data[13],
                        _data[2] * p.x + _data[6] * p.y + _data[10] * p.z + _data[14]);
    }

    void setFrustum(float l, float r, float b, float t, float n, float f);
    // Vertical field of view in radians.
    void setPerspective(float fovy, float aspect, float n, float f);
    // Camera at eye looking towards center; the view direction becomes eye space's −z.
    void setLookAt(const Vector3f& eye, const Vector3f& center, const Vector3f& up);

private:
    float _data[16];
};

} // namespace kw
