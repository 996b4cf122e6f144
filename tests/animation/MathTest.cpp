// Rotation conventions, slerp branches and matrix helpers that the figures depend on.
#include "animation/Matrix4f.h"
#include "animation/Quatf.h"
#include "animation/Vector3f.h"

#include <gtest/gtest.h>

#include <cmath>

using kw::Matrix4f;
using kw::Quatf;
using kw::Vector3f;

namespace {

const float Pi = 3.14159265358979f;

// q·(v, 0)·q⁻¹ with the Hamilton product, for a unit q.
Vector3f rotateByQuat(const Quatf& q, const Vector3f& v) {
    Quatf p(v.x, v.y, v.z, 0.0f);
    // The conjugate equals the inverse only at unit length. With a length of 2 the rotated point
    // would come out four times too long.
    Quatf inv(-q.x, -q.y, -q.z, q.w);
    Quatf t;
    t.multiply(q, p);
    Quatf r;
    r.multiply(t, inv);
    return Vector3f(r.x, r.y, r.z);
}

void expectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f) {
    // A tolerance of 0 turns the comparison into exact equality, which callers use where the
    // arithmetic has no rounding.
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void expectQuatNear(const Quatf& expected, const Quatf& actual, float tolerance = 1e-5f) {
    // Goes component by component, so q and -q count as different even though they stand for the
    // same rotation.
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

void expectIdentity(const Matrix4f& m, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; i++) {
        // In a 4x4 array the diagonal sits at indices 0, 5, 10 and 15, the multiples of 5.
        EXPECT_NEAR(i % 5 == 0 ? 1.0f : 0.0f, m[i], tolerance) << "index " << i;
    }
}

} // namespace

TEST(MathTest, DefaultsAndComponentOrder) {
    Vector3f v;
    EXPECT_EQ(0.0f, v.x);
    EXPECT_EQ(0.0f, v.y);
    EXPECT_EQ(0.0f, v.z);
    Quatf q;
    expectQuatNear(Quatf(0, 0, 0, 1), q, 0.0f);
    // Arrays of these types can be read as plain floats only while they have no padding or extra
    // members.
    static_assert(sizeof(Vector3f) == 3 * sizeof(float), "packed vector");
    static_assert(sizeof(Quatf) == 4 * sizeof(float), "packed quaternion");
    static_assert(sizeof(Matrix4f) == 16 * sizeof(float), "packed matrix");
}

TEST(MathTest, VectorArithmetic) {
    Vector3f a(1, 2, 3);
    Vector3f b(4, -5, 6);
    Vector3f d;
    d.sub(a, b);
    expectVectorNear(Vector3f(-3, 7, -3), d, 0.0f);
    // Works on the result of the step before: (-3, 7, -3) + 2 * (1, 2, 3) = (-1, 11, 3), which is
    // then halved. The values are exact in float, hence the zero tolerance.
    d.addScaled(2.0f, a);
    expectVectorNear(Vector3f(-1, 11, 3), d, 0.0f);
    d.divide(2.0f);
    expectVectorNear(Vector3f(-0.5f, 5.5f, 1.5f), d, 0.0f);
    EXPECT_EQ(4.0f - 10.0f + 18.0f, Vector3f::dot(a, b));
    expectVectorNear(Vector3f(0, 0, 1), Vector3f::cross(Vector3f(1, 0, 0), Vector3f(0, 1, 0)), 0.0f);
    expectVectorNear(Vector3f(27, 6, -13), Vector3f::cross(a, b), 0.0f);
}

TEST(MathTest, NormalizeLeavesTinyValuesAlone) {
    Vector3f zero;
    zero.normalize();
    expectVectorNear(Vector3f(), zero, 0.0f);
    // Squared length 1e-16 is below the threshold: unchanged, and length() reports the squared length.
    Vector3f tiny(1e-8f, 0, 0);
    tiny.normalize();
    EXPECT_EQ(1e-8f, tiny.x);
    EXPECT_FLOAT_EQ(1e-16f, tiny.length());
    Vector3f v(3, 0, 4);
    EXPECT_FLOAT_EQ(5.0f, v.length());
    v.normalize();
    expectVectorNear(Vector3f(0.6f, 0, 0.8f), v);

    Quatf q0(0, 0, 0, 0);
    q0.normalize();
    // Dividing by a zero length would give NaN; the quaternion has to stay all zeros instead.
    expectQuatNear(Quatf(0, 0, 0, 0), q0, 0.0f);
    Quatf q2(0, 0, 0, 2);
    q2.normalize();
    expectQuatNear(Quatf(), q2, 0.0f);
}

TEST(MathTest, HamiltonProductAppliesRightOperandFirst) {
    Quatf rx;
    rx.fromEuler(Pi / 2, 0, 0);
    Quatf rz;
    rz.fromEuler(0, 0, Pi / 2);
    Quatf both;
    both.multiply(rx, rz);
    // Z first: x → y; then X: y → z.
    expectVectorNear(Vector3f(0, 0, 1), rotateByQuat(both, Vector3f(1, 0, 0)));
    // Aliasing the target with an operand must not corrupt the result.
    Quatf aliased = rx;
    // The product needs all four old components of both operands, so writing the target too early
    // would spoil the later ones. The exact comparison holds because the arithmetic is the same in
    // both calls.
    aliased.multiply(aliased, rz);
    expectQuatNear(both, aliased, 0.0f);
}

TEST(MathTest, FromEulerAgreesWithRotationMatrix) {
    Quatf id;
    id.fromEuler(0, 0, 0);
    expectQuatNear(Quatf(), id, 0.0f);

    Quatf qx;
    qx.fromEuler(Pi / 2, 0, 0);
    expectVectorNear(Vector3f(0, 0, 1), rotateByQuat(qx, Vector3f(0, 1, 0)));

    // The single turns pin down each axis and its sign. The mixed cases have three different
    // angles, so a wrong order of the axes would show.
    struct Case {
        float ax, ay, az;
    } cases[] = {{Pi / 2, 0, 0}, {0, Pi / 2, 0}, {0, 0, Pi / 2}, {0.3f, -1.1f, 2.0f}, {-2.5f, 0.7f, -0.4f}};
    Vector3f points[] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0.5f, -2.0f, 3.0f)};
    for (const Case& c : cases) {
        Quatf q;
        q.fromEuler(c.ax, c.ay, c.az);
        Matrix4f m;
        m.setRotation(q);
        // The same rotation built axis by axis: Rx·Ry·Rz, so Z acts first.
        Quatf ex, ey, ez;
        ex.fromEuler(c.ax, 0, 0);
        ey.fromEuler(0, c.ay, 0);
        ez.fromEuler(0, 0, c.az);
        for (const Vector3f& p : points) {
            Vector3f byMatrix = m.transformPoint(p);
            expectVectorNear(rotateByQuat(q, p), byMatrix);
            // The innermost call acts first, so this is Z, then Y, then X. Together with the line
            // above it ties the combined quaternion, the matrix and the separate turns to one
            // convention.
            expectVectorNear(rotateByQuat(ex, rotateByQuat(ey, rotateByQuat(ez, p))), byMatrix);
        }
    }
}

TEST(MathTest, RotationIsCounterClockwiseAboutEachAxis) {
    // A quarter turn about each axis, looking down the axis towards the origin.
    struct Case {
        float ax, ay, az;
        Vector3f from, to;
    } cases[] = {
        {Pi / 2, 0, 0, Vector3f(0, 1, 0), Vector3f(0, 0, 1)},
        {0, Pi / 2, 0, Vector3f(0, 0, 1), Vector3f(1, 0, 0)},
        {0, 0, Pi / 2, Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
    };
    for (const Case& c : cases) {
        Quatf q;
        q.fromEuler(c.ax, c.ay, c.az);
        Matrix4f m;
        m.setRotation(q);
        // Uses the matrix alone, so the direction of rotation is checked without the quaternion
        // helper, which could share a sign error with fromEuler.
        expectVectorNear(c.to, m.transformPoint(c.from));
    }
}

TEST(MathTest, SetRotationCompensatesLength) {
    Matrix4f m;
    m.setRotation(Quatf(0, 0, 0, 2));
    // Without compensation the products of components would be four times too large for a
    // quaternion of length 2.
    expectIdentity(m, 0.0f);
    Quatf q;
    q.fromEuler(0.4f, 0.2f, -0.9f);
    Quatf scaled = q;
    scaled.addScaled(2.0f, q);  // 3·q
    Matrix4f a, b;
    a.setRotation(q);
    b.setRotation(scaled);
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(a[i], b[i], 1e-5f);
    }
}

TEST(MathTest, SlerpBranches) {
    Quatf q;
    q.fromEuler(0.3f, 0.5f, -0.2f);
    Quatf r;
    // Equal ends have an angle of zero, where the usual slerp formula would divide by sin 0.
    r.slerp(0.5f, q, q);  // nearly-equal branch
    expectQuatNear(q, r);

    Quatf neg(-q.x, -q.y, -q.z, -q.w);
    // q and -q are the same rotation, so every t must give q, even 1.5. Without the negation the
    // path would go the long way round.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f}) {
        Quatf s;
        s.slerp(t, q, neg);  // opposite hemisphere: b is negated, so the arc has zero length
        expectQuatNear(q, s);
    }

    float c = std::cos(Pi / 4), sn = std::sin(Pi / 4);
    Quatf half;
    half.slerp(0.5f, Quatf(), Quatf(sn, 0, 0, c));
    // The end is a quarter turn about X, stored as its half angle Pi / 4. Halfway along, the
    // stored angle is Pi / 8.
    expectQuatNear(Quatf(std::sin(Pi / 8), 0, 0, std::cos(Pi / 8)), half);
    EXPECT_NEAR(1.0f, half.x * half.x + half.w * half.w, 1e-6f);

    // Orthogonal quaternions (d = 0) take the positive branch.
    Quatf ortho;
    ortho.slerp(1.0f, Quatf(), Quatf(1, 0, 0, 0));
    // Had b been negated at d = 0, x would come out as -1.
    expectQuatNear(Quatf(1, 0, 0, 0), ortho);

    // t is not clamped: 2 continues past b.
    Quatf beyond;
    beyond.slerp(2.0f, Quatf(), Quatf(std::sin(0.1f), 0, 0, std::cos(0.1f)));
    expectQuatNear(Quatf(std::sin(0.2f), 0, 0, std::cos(0.2f)), beyond);
}

TEST(MathTest, MultiplyAndRigidInverse) {
    Quatf q;
    q.fromEuler(0.7f, -0.3f, 1.9f);
    Matrix4f t, r, m;
    t.setTranslation(Vector3f(1, -2, 3));
    r.setRotation(q);
    // Translation times rotation: a point is rotated first and then moved, so the origin lands
    // exactly on the translation. Elements 12 to 14 hold that translation, which fixes the storage
    // as column by column.
    m.multiply(t, r);
    expectVectorNear(Vector3f(1, -2, 3), m.transformPoint(Vector3f()));
    EXPECT_EQ(1.0f, m[12]);
    EXPECT_EQ(3.0f, m[14]);

    Matrix4f inv, product;
    inv.setRigidInverse(m);
    product.multiply(inv, m);
    expectIdentity(product);
    // Checked in both orders, since the rotation and translation parts meet differently on each
    // side.
    product.multiply(m, inv);
    expectIdentity(product);

    // The target may be the left operand.
    Matrix4f aliased = t;
    aliased.multiply(aliased, r);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(m[i], aliased[i]);
    }
}

TEST(MathTest, ProjectionAndView) {
    Matrix4f view;
    // The camera already looks along -z with y up, so the view needs no rotation and merely moves
    // the world back by 5.
    view.setLookAt(Vector3f(0, 0, 5), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    Matrix4f expected;
    expected.setTranslation(Vector3f(0, 0, -5));
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(expected[i], view[i], 1e-6f) << i;
    }
    // A camera on +x looking at the origin sees the origin straight ahead on −z.
    view.setLookAt(Vector3f(4, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    expectVectorNear(Vector3f(0, 0, -4), view.transformPoint(Vector3f()));
    // A point one unit up stays one unit up in view space, at the same depth of 4.
    expectVectorNear(Vector3f(0, 1, -4), view.transformPoint(Vector3f(0, 1, 0)));

    float fovy = 0.8f;
    Matrix4f p;
    p.setPerspective(fovy, 1.0f, 0.5f, 100.0f);
    EXPECT_NEAR(1.0f / std::tan(fovy / 2), p[0], 1e-5f);
    EXPECT_NEAR(1.0f / std::tan(fovy / 2), p[5], 1e-5f);
    // With -1 here and 0 in the last element, the resulting w is -z, the distance in front of the
    // camera that the perspective divide uses.
    EXPECT_EQ(-1.0f, p[11]);
    EXPECT_EQ(0.0f, p[15]);

    Matrix4f f;
    f.setFrustum(-1, 3, -2, 2, 1, 11);
    // Off centre on purpose: left and right of -1 and 3 give the shift 2 / 4 = 0.5 at index 8,
    // while -2 and 2 give 0 at index 9. Depth uses near 1 and far 11: -(11 + 1) / 10 = -1.2 at
    // index 10 and -2 * 11 * 1 / 10 = -2.2 at index 14.
    float want[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0.5f, 0, -1.2f, -1, 0, 0, -2.2f, 0};
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(want[i], f[i], 1e-6f) << i;
    }
}
