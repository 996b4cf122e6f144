// Curves of time: envelopes, replays, key interpolation and the piecewise search tree's boundaries.
#include "animation/AnimationFunction.h"
#include "animation/CubicFunction.h"
#include "animation/Domain.h"
#include "animation/HillFunction.h"
#include "animation/LinearFunction.h"
#include "animation/PiecewiseFunction.h"
#include "tests/support/LogCapture.h"
#include "tests/animation/TestCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using kw::Dar;
using kw::Quatf;
using kw::Vector3f;
using kw::test::ConstantCurve;
using kw::test::EchoCurve;
using kw::test::LogCapture;
using namespace kw::wv;

namespace {

// Doubles as the "no value" mark in the expectation tables. NaN compares unequal even to itself,
// so results holding it go through std::isnan, not EXPECT_EQ.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Value at t, or NaN when the curve has none (the output must be left untouched then).
float valueAt(Function<float>& f, float t) {
    // No curve in these tests yields this number, so if it is gone after a refused evaluate(), the
    // curve wrote to its output although it returned false.
    float out = -12345.0f;
    if (!f.evaluate(t, out)) {
        EXPECT_EQ(-12345.0f, out) << "output touched without a value at t = " << t;
        return NaN;
    }
    return out;
}

// Pieces [0, 1], [1, 2], ... each a constant equal to its index.
PiecewiseFunction<float>* makeSteps(int n) {
    // The caller deletes the result, and the appended pieces go with it. Piece 2 covers [2, 3] and
    // returns 2, so the value read back names the piece that answered.
    PiecewiseFunction<float>* f = new PiecewiseFunction<float>();
    for (int i = 0; i < n; i++) {
        f->append(new ConstantCurve<float>(static_cast<float>(i), static_cast<float>(i + 1), static_cast<float>(i)));
    }
    // Has to follow the last append(): lookups go through the tree, and pieces added later are not
    // found until it is built again.
    f->buildSearchTree();
    return f;
}

// Each pair is a time and the value expected there. NaN as the expected value means evaluate()
// must return false.
void expectValues(Function<float>& f, std::initializer_list<std::pair<float, float>> cases) {
    for (const auto& c : cases) {
        float got = valueAt(f, c.first);
        // NaN needs its own branch because EXPECT_NEAR fails whenever one side is NaN, even if
        // both are.
        if (std::isnan(c.second)) {
            EXPECT_TRUE(std::isnan(got)) << "t = " << c.first << " gave " << got;
        } else {
            EXPECT_NEAR(c.second, got, 1e-5f) << "t = " << c.first;
        }
    }
}

} // namespace

TEST(DomainTest, ContainsBothEndsAndNeverNaN) {
    Domain empty;
    EXPECT_FALSE(empty.contains(0.0f));
    EXPECT_FALSE(empty.contains(1.0f));
    EXPECT_FALSE(empty.contains(-1.0f));
    Domain d(2.0f, 3.0f);
    EXPECT_TRUE(d.contains(2.0f));
    EXPECT_TRUE(d.contains(3.0f));
    EXPECT_FALSE(d.contains(3.0001f));
    // Comparisons with NaN are false, so a range test written as "not below start and not above
    // end" would let it in. contains() must reject it.
    EXPECT_FALSE(d.contains(NaN));
}

TEST(DomainTest, PrintsBoundsRightAligned) {
    LogCapture log;
    Domain(0.0f, 12.5f).print("this domain");
    // Both bounds take eight columns with three decimals: 0.000 is padded by three spaces and
    // 12.500 by two, after the separating space.
    EXPECT_EQ("this domain [   0.000,   12.500]\n", log.text());
}

TEST(CubicFunctionTest, HermiteOnShiftedDomainExcludesItsEnd) {
    CubicFunction<float> c;
    // End values come first, then end slopes. With flat ends the curve is 3x² - 2x³ over x from 0
    // to 1.
    c.setHermite(0.0f, 1.0f, 0.0f, 0.0f);
    c.setDomain(2.0f, 3.0f);
    // Time maps to x = t - 2, so 2.25 gives 3 · 0.0625 - 2 · 0.015625 = 0.15625.
    // Domain::contains() accepts the end 3.0, but the cubic has no value there, which leaves a
    // shared boundary to whatever follows.
    expectValues(c, {{2.0f, 0.0f}, {2.5f, 0.5f}, {2.25f, 0.15625f}, {3.0f, NaN}, {1.99f, NaN}});
    float slope = 0.0f;
    ASSERT_TRUE(c.derivative(2.5f, slope));
    EXPECT_NEAR(1.5f, slope, 1e-5f);  // 6x(1 - x) at x = 0.5
    EXPECT_FALSE(c.derivative(3.0f, slope));

    // The screen fade: down from 1 to 0 over one second, with the slope scaled to seconds.
    CubicFunction<float> fade;
    fade.setHermite(1.0f, 0.0f, 0.0f, 0.0f);
    fade.setDomain(10.0f, 12.0f);
    expectValues(fade, {{10.0f, 1.0f}, {11.0f, 0.5f}});
    // At mid-curve the slope in x is -1.5. The domain is 2 long, so per unit of time it is -1.5 /
    // 2 = -0.75.
    ASSERT_TRUE(fade.derivative(11.0f, slope));
    EXPECT_NEAR(-0.75f, slope, 1e-5f);
}

TEST(CubicFunctionTest, CoefficientOrder) {
    CubicFunction<float> c;
    c.setCoefficients(1.0f, 2.0f, 3.0f, 4.0f);  // x³ + 2x² + 3x + 4
    c.setDomain(0.0f, 1.0f);
    // At 0 only the last coefficient counts. At 0.5 the four terms differ in size, so swapped
    // coefficients would change the sum of 6.125.
    expectValues(c, {{0.0f, 4.0f}, {0.5f, 0.125f + 0.5f + 1.5f + 4.0f}});
}

TEST(HillFunctionTest, RisePlateauFall) {
    HillFunction<float> h(0.0f, 1.0f, 0.0f, 0.25f, 0.75f, 1.0f);
    // The rise takes 0.25, so 0.125 is halfway up and gives 0.5; 0.875 is halfway down. 0.7499 and
    // 0.75 lie on either side of the seam between plateau and fall, where the value must not jump.
    // The end 1.0 is excluded, as with a single cubic.
    expectValues(h, {{-0.1f, NaN},
                     {0.0f, 0.0f},
                     {0.125f, 0.5f},
                     {0.25f, 1.0f},
                     {0.5f, 1.0f},
                     {0.7499f, 1.0f},
                     {0.75f, 1.0f},
                     {0.875f, 0.5f},
                     {1.0f, NaN}});
    // Starts nonzero so that the plateau has to write its 0 rather than merely return true.
    float slope = 5.0f;
    ASSERT_TRUE(h.derivative(0.5f, slope));
    EXPECT_EQ(0.0f, slope);
    ASSERT_TRUE(h.derivative(0.125f, slope));
    // The steepest slope of the unit curve is 1.5, and squeezed into a quarter it becomes 1.5 /
    // 0.25 = 6. The fall mirrors it.
    EXPECT_NEAR(6.0f, slope, 1e-4f);
    ASSERT_TRUE(h.derivative(0.875f, slope));
    EXPECT_NEAR(-6.0f, slope, 1e-4f);
    EXPECT_EQ(0.0f, h.getDomain().getStart());
    EXPECT_EQ(1.0f, h.getDomain().getEnd());
}

TEST(AnimationFunctionTest, ReplaysInnerSpanRepeatedly) {
    // Lives on the stack and serves two AnimationFunctions below, so they borrow the inner curve
    // and must not delete it.
    EchoCurve inner(0.0f, 2.0f);
    // The length is scale times inner span times repeats, 1 · 2 · 2 = 4, so the domain is 10 to
    // 14. At 12 the replay wraps to inner time 0, not 2.
    AnimationFunction<float> twice(&inner, 10.0f, 1.0f, 0.0f, 2.0f, 2.0f);
    EXPECT_EQ(10.0f, twice.getDomain().getStart());
    EXPECT_EQ(14.0f, twice.getDomain().getEnd());
    expectValues(twice, {{9.9f, NaN}, {10.0f, 0.0f}, {10.5f, 0.5f}, {12.0f, 0.0f}, {12.5f, 0.5f}, {14.0f, NaN}});
    float d = 0.0f;
    EXPECT_FALSE(twice.derivative(10.5f, d));

    // Repeats may be fractional: 1.5 runs of 2 last 3. At 12.9 the elapsed 2.9 is 0.9 into the
    // second run, which stops halfway.
    AnimationFunction<float> oneAndHalf(&inner, 10.0f, 1.0f, 0.0f, 2.0f, 1.5f);
    EXPECT_EQ(13.0f, oneAndHalf.getDomain().getEnd());
    expectValues(oneAndHalf, {{12.9f, 0.9f}, {13.0f, NaN}});

    // Slowed down twice over an inner stretch that starts at 1.
    EchoCurve late(1.0f, 3.0f);
    // A scale of 2 makes inner time 1 + t / 2, so t = 3 reads 2.5, and the span of 2 lasts 4.
    AnimationFunction<float> slow(&late, 0.0f, 2.0f, 1.0f, 3.0f, 1.0f);
    EXPECT_EQ(4.0f, slow.getDomain().getEnd());
    expectValues(slow, {{0.0f, 1.0f}, {1.0f, 1.5f}, {3.0f, 2.5f}});
}

TEST(AnimationFunctionTest, ZeroSpanHasNoValue) {
    EchoCurve inner(0.0f, 0.0f);
    // The inner curve does have a value at 0, but a replay of zero length has no position to wrap
    // to and must report no value even at its own start.
    AnimationFunction<float> f(&inner, 5.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    expectValues(f, {{5.0f, NaN}});
}

TEST(LinearFunctionTest, PositionsAndRotations) {
    LinearFunction<Vector3f> p(1.0f, Vector3f(0, 0, 0), 3.0f, Vector3f(2, -4, 6));
    Vector3f v;
    // 2.5 is three quarters of the way from 1 to 3, giving 0.75 · (2, -4, 6).
    ASSERT_TRUE(p.evaluate(2.5f, v));
    EXPECT_NEAR(1.5f, v.x, 1e-6f);
    EXPECT_NEAR(-3.0f, v.y, 1e-6f);
    EXPECT_NEAR(4.5f, v.z, 1e-6f);
    // The slope is the difference over the duration, (2, -4, 6) / 2, and it exists at the start of
    // the domain too.
    ASSERT_TRUE(p.derivative(1.0f, v));
    EXPECT_FLOAT_EQ(1.0f, v.x);
    EXPECT_FLOAT_EQ(-2.0f, v.y);
    Vector3f untouched(9, 9, 9);
    EXPECT_FALSE(p.evaluate(3.5f, untouched));
    EXPECT_FALSE(p.derivative(0.5f, untouched));
    EXPECT_EQ(9.0f, untouched.x);

    // A 90° turn about x. Quaternions hold the half angle, hence sine and cosine of a quarter of
    // pi, with w last.
    Quatf q90(std::sin(0.25f * 3.14159265f), 0, 0, std::cos(0.25f * 3.14159265f));
    LinearFunction<Quatf> r(0.0f, Quatf(), 2.0f, q90);
    Quatf q;
    ASSERT_TRUE(r.evaluate(1.0f, q));
    // Halfway is a 45° turn, whose half angle is an eighth of pi. Plain averaging without
    // normalizing would give components that are too short.
    EXPECT_NEAR(std::sin(0.125f * 3.14159265f), q.x, 1e-5f);
    EXPECT_NEAR(std::cos(0.125f * 3.14159265f), q.w, 1e-5f);
    Quatf marker(1, 2, 3, 4);
    EXPECT_TRUE(r.derivative(1.0f, marker));
    EXPECT_FALSE(r.derivative(2.5f, marker));
    EXPECT_EQ(1.0f, marker.x);  // writes nothing either way
    EXPECT_FALSE(r.evaluate(-0.1f, marker));
}

TEST(PiecewiseFunctionTest, BoundariesGoToTheLaterPiece) {
    PiecewiseFunction<float>* f = makeSteps(3);
    EXPECT_EQ(0.0f, f->getDomain().getStart());
    EXPECT_EQ(3.0f, f->getDomain().getEnd());
    // Times 1.0 and 2.0 lie in two closed pieces, and the later one answers. 3.0 has no later
    // piece, so the last one answers with 2.
    expectValues(*f, {{-0.5f, NaN}, {0.0f, 0.0f}, {0.999f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}, {3.0f, 2.0f},
                      {3.5f, NaN}, {NaN, NaN}});
    delete f;
}

TEST(PiecewiseFunctionTest, TreeIsPreOrderWithTwoNMinusOneNodes) {
    // Inner nodes hold a split time and two child indices, with piece -1. Leaves hold a piece
    // index, with key 0 and children -1.
    struct Node {
        float key;
        int left, right, piece;
    };
    // build(0, 3): mid 2 → build(0, 1) (mid 1) and build(2, 3) (mid 3).
    std::vector<Node> four = {{2, 1, 4, -1}, {1, 2, 3, -1}, {0, -1, -1, 0}, {0, -1, -1, 1},
                              {3, 5, 6, -1}, {0, -1, -1, 2}, {0, -1, -1, 3}};
    // build(0, 4): mid 2 → build(0, 1) (mid 1) and build(2, 4) (mid 3).
    std::vector<Node> five = {{2, 1, 4, -1}, {1, 2, 3, -1}, {0, -1, -1, 0}, {0, -1, -1, 1}, {3, 5, 6, -1},
                              {0, -1, -1, 2}, {4, 7, 8, -1}, {0, -1, -1, 3}, {0, -1, -1, 4}};
    std::vector<Node> one = {{0, -1, -1, 0}};
    struct Case {
        int n;
        const std::vector<Node>* nodes;
    } cases[] = {{1, &one}, {4, &four}, {5, &five}};
    for (const Case& c : cases) {
        // Piece i starts at time i, so a split key equals the index of the first piece in the
        // right half.
        PiecewiseFunction<float>* f = makeSteps(c.n);
        const Dar<PiecewiseFunction<float>::SearchNode>& tree = f->getTree();
        // A tree with n leaves and two children per inner node has n - 1 inner nodes, so 5 pieces
        // need 9 nodes. ASSERT stops before the loop could index past the expected list.
        ASSERT_EQ(2 * c.n - 1, tree.getCount());
        for (int i = 0; i < tree.getCount(); i++) {
            const Node& want = (*c.nodes)[i];
            EXPECT_EQ(want.key, tree[i].key) << "n = " << c.n << ", node " << i;
            EXPECT_EQ(want.left, tree[i].left) << "n = " << c.n << ", node " << i;
            EXPECT_EQ(want.right, tree[i].right) << "n = " << c.n << ", node " << i;
            EXPECT_EQ(want.piece, tree[i].piece) << "n = " << c.n << ", node " << i;
        }
        // Building again starts over rather than appending to the old tree.
        f->buildSearchTree();
        EXPECT_EQ(2 * c.n - 1, f->getTree().getCount());
        delete f;
    }
}

TEST(PiecewiseFunctionTest, SearchAgreesWithScanOnLongTracks) {
    for (int n : {1, 2, 7, 64, 1000}) {
        PiecewiseFunction<float>* f = makeSteps(n);
        // Quarter steps are exact in float, so floor() names the right piece even on boundaries:
        // 1.25 gives 1 and 2.0 gives 2. The last step lands on t = n, where piece n - 1 must
        // answer.
        for (int k = 0; k <= 4 * n; k++) {
            float t = 0.25f * static_cast<float>(k);
            float want = t >= static_cast<float>(n) ? static_cast<float>(n - 1) : std::floor(t);
            ASSERT_EQ(want, valueAt(*f, t)) << "n = " << n << ", t = " << t;
        }
        delete f;
    }
}

TEST(PiecewiseFunctionTest, GapIsLoggedAndHasNoValue) {
    LogCapture log;
    PiecewiseFunction<float> f;
    f.append(new ConstantCurve<float>(0.0f, 1.0f, 10.0f));
    EXPECT_EQ("", log.text());
    f.append(new ConstantCurve<float>(1.5f, 2.0f, 20.0f));
    EXPECT_EQ("PiecewiseFunction::append() piece doesn't touch existing domain\n"
              "this domain [   0.000,    1.000]\n"
              "piece domain [   1.500,    2.000]\n",
              log.text());
    f.buildSearchTree();
    // The gap is only reported: the piece is kept and the domain stretches over the hole up to
    // 2.0.
    EXPECT_EQ(2.0f, f.getDomain().getEnd());
    // 1.0 now belongs to the first piece, since the next one starts at 1.5. At 1.2 no piece covers
    // the time, so being inside the domain does not promise a value.
    expectValues(f, {{0.5f, 10.0f}, {1.0f, 10.0f}, {1.2f, NaN}, {1.5f, 20.0f}, {2.0f, 20.0f}});
}

TEST(PiecewiseFunctionTest, EmptyAndUnbuilt) {
    LogCapture log;
    PiecewiseFunction<float> empty;
    // Unlike a default Domain, the domain of a curve without pieces contains 0, yet evaluate()
    // still finds nothing there.
    EXPECT_TRUE(empty.getDomain().contains(0.0f));
    expectValues(empty, {{0.0f, NaN}});
    empty.buildSearchTree();
    EXPECT_EQ("PiecewiseFunction::buildSearchTree()  called with _pieces.getCount() <= 0\n", log.text());
    expectValues(empty, {{0.0f, NaN}});

    // Pieces without a tree are unreachable rather than a crash.
    PiecewiseFunction<float> unbuilt;
    unbuilt.append(new ConstantCurve<float>(0.0f, 1.0f, 1.0f));
    expectValues(unbuilt, {{0.5f, NaN}});
    unbuilt.buildSearchTree();
    expectValues(unbuilt, {{0.5f, 1.0f}});
    // Appended after the build: the domain grows, the new piece stays unreachable until the next build.
    unbuilt.append(new ConstantCurve<float>(1.0f, 2.0f, 2.0f));
    expectValues(unbuilt, {{1.5f, NaN}});
    unbuilt.buildSearchTree();
    expectValues(unbuilt, {{1.5f, 2.0f}});
}

TEST(PiecewiseFunctionTest, OwnsItsPieces) {
    int deletions = 0;
    {
        // The inner block destroys the curve before the count is read. The three pieces share one
        // counter, so a leaked piece would leave it below 3 and a double delete could push it
        // above.
        PiecewiseFunction<Vector3f> f;
        for (int i = 0; i < 3; i++) {
            f.append(new ConstantCurve<Vector3f>(static_cast<float>(i), static_cast<float>(i + 1), Vector3f(),
                                                 &deletions));
        }
        f.buildSearchTree();
    }
    EXPECT_EQ(3, deletions);
}
