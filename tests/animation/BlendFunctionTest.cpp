// Mixing of simultaneous clips: fade envelopes, weighted rotations and positions, removal by id.
#include "animation/BlendFunction.h"
#include "animation/HillFunction.h"
#include "tests/support/LogCapture.h"
#include "tests/animation/TestCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kw::Quatf;
using kw::String;
using kw::Vector3f;
using kw::test::ConstantCurve;
using kw::test::LogCapture;
using namespace kw::wv;

namespace {

// The value curves are the caller's; the fixture keeps and deletes them.
template <typename T>
class Curves {
public:
    ~Curves() {
        for (Function<T>* f : _owned) {
            delete f;
        }
    }
    Function<T>* make(float start, float end, const T& value) {
        _owned.push_back(new ConstantCurve<T>(start, end, value));
        return _owned.back();
    }

private:
    std::vector<Function<T>*> _owned;
};

Function<float>* weight(float w) { return new ConstantCurve<float>(-100.0f, 100.0f, w); }

} // namespace

TEST(BlendFunctionTest, FadedEnvelopeClipsRampsToQuarterSecond) {
    struct Case {
        float start, end, riseEnd, fallStart;
    } cases[] = {
        {10.0f, 12.0f, 10.25f, 11.75f},  // 15 % would be 0.3 s
        {0.0f, 1.0f, 0.15f, 0.85f},      // 15 % of a short clip
        {5.0f, 5.0f, 5.0f, 5.0f},        // empty span: ramps of nothing
    };
    for (const Case& c : cases) {
        Curves<Vector3f> curves;
        BlendFunction<Vector3f> blend;
        blend.addFaded("clip", curves.make(c.start, c.end, Vector3f()), 7);
        ASSERT_EQ(1, blend.getCount());
        const BlendFunction<Vector3f>::Entry& e = blend.getEntry(0);
        EXPECT_EQ(7, e.id);
        EXPECT_TRUE(e.name == "clip");
        HillFunction<float>* hill = dynamic_cast<HillFunction<float>*>(e.weight);
        ASSERT_NE(nullptr, hill);
        EXPECT_EQ(c.start, hill->getDomain().getStart());
        EXPECT_EQ(c.end, hill->getDomain().getEnd());
        EXPECT_NEAR(c.riseEnd, hill->getRiseEnd(), 1e-5f);
        EXPECT_NEAR(c.fallStart, hill->getFallStart(), 1e-5f);
    }
}

TEST(BlendFunctionTest, EmptyAndSingleEntries) {
    Curves<Vector3f> curves;
    BlendFunction<Vector3f> blend;
    Vector3f out(9, 9, 9);
    EXPECT_FALSE(blend.evaluate(0.0f, out));
    // Alone, an entry plays at full strength even where its weight curve has no value.
    blend.add("a", curves.make(0.0f, 10.0f, Vector3f(1, 2, 3)), new ConstantCurve<float>(0.0f, 1.0f, 0.5f), 1);
    ASSERT_TRUE(blend.evaluate(5.0f, out));
    EXPECT_EQ(2.0f, out.y);
    out = Vector3f(9, 9, 9);
    EXPECT_FALSE(blend.evaluate(11.0f, out));
    EXPECT_EQ(9.0f, out.x);
}

TEST(BlendFunctionTest, QuaternionsMixAsNormalisedWeightedSum) {
    LogCapture log;
    Curves<Quatf> curves;
    BlendFunction<Quatf> blend;
    Quatf q1(0, 0, 0, 2);  // not unit: the result is normalised
    Quatf q2(1, 0, 0, 0);
    blend.add("a", curves.make(0.0f, 10.0f, q1), weight(1.0f), 1);
    blend.add("b", curves.make(0.0f, 10.0f, q2), weight(0.0f), 2);
    Quatf out;
    ASSERT_TRUE(blend.evaluate(1.0f, out));
    EXPECT_EQ(0.0f, out.x);
    EXPECT_FLOAT_EQ(1.0f, out.w);
    EXPECT_EQ("quat 2\n", log.text());

    // Equal weights between identity and a half turn about X: a quarter turn, unit length.
    BlendFunction<Quatf> even;
    even.add("a", curves.make(0.0f, 10.0f, Quatf()), weight(1.0f), 1);
    even.add("b", curves.make(0.0f, 10.0f, Quatf(1, 0, 0, 0)), weight(1.0f), 2);
    even.add("c", curves.make(20.0f, 30.0f, Quatf(0, 1, 0, 0)), weight(1.0f), 3);  // no value at t
    ASSERT_TRUE(even.evaluate(1.0f, out));
    EXPECT_NEAR(std::sqrt(0.5f), out.x, 1e-6f);
    EXPECT_NEAR(std::sqrt(0.5f), out.w, 1e-6f);
    EXPECT_EQ(1, log.count("quat 3\n"));

    // Nobody has a value: false, output untouched, the count still logged.
    Quatf marker(5, 5, 5, 5);
    EXPECT_FALSE(even.evaluate(15.0f, marker));
    EXPECT_EQ(5.0f, marker.w);
    EXPECT_EQ(2, log.count("quat 3\n"));
}

TEST(BlendFunctionTest, PositionsMixAsWeightedAverage) {
    struct Case {
        float w1, w2;
        float expectedX;
    } cases[] = {
        {1.0f, 1.0f, 2.0f},    // (1 + 3) / 2
        {3.0f, 1.0f, 1.5f},    // (3 + 3) / 4
        {0.0f, 0.0f, 0.0f},    // both envelopes at their first instant: the raw sum
        {0.25f, 0.0f, 1.0f},   // a lone contributor yields its own value
    };
    for (const Case& c : cases) {
        Curves<Vector3f> curves;
        BlendFunction<Vector3f> blend;
        blend.add("a", curves.make(0.0f, 10.0f, Vector3f(1, 0, 0)), weight(c.w1), 1);
        blend.add("b", curves.make(0.0f, 10.0f, Vector3f(3, 0, 0)), weight(c.w2), 2);
        Vector3f out(9, 9, 9);
        ASSERT_TRUE(blend.evaluate(1.0f, out));
        EXPECT_FLOAT_EQ(c.expectedX, out.x) << c.w1 << ", " << c.w2;
        EXPECT_EQ(0.0f, out.y);
    }
}

TEST(BlendFunctionTest, WeightIsNotAskedWithoutValueAndMissingWeightExcludes) {
    Curves<Vector3f> curves;
    BlendFunction<Vector3f> blend;
    // Entry a has a value but no weight at t = 5: it does not contribute.
    blend.add("a", curves.make(0.0f, 10.0f, Vector3f(100, 0, 0)), new ConstantCurve<float>(0.0f, 1.0f, 1.0f), 1);
    blend.add("b", curves.make(0.0f, 10.0f, Vector3f(4, 0, 0)), weight(0.5f), 2);
    Vector3f out;
    ASSERT_TRUE(blend.evaluate(5.0f, out));
    EXPECT_FLOAT_EQ(4.0f, out.x);
    Vector3f untouched(9, 9, 9);
    EXPECT_FALSE(blend.evaluate(50.0f, untouched));
    EXPECT_EQ(9.0f, untouched.x);
}

TEST(BlendFunctionTest, RemoveSwapsWithLastAndOwnsWeights) {
    int weightDeletions = 0;
    int valueDeletions = 0;
    auto value = [&](float v) { return new ConstantCurve<Vector3f>(0, 1, Vector3f(v, 0, 0), &valueDeletions); };
    auto w = [&]() { return new ConstantCurve<float>(0, 1, 1.0f, &weightDeletions); };
    Function<Vector3f>* values[3] = {value(1), value(2), value(3)};
    {
        BlendFunction<Vector3f> blend;
        blend.add("first", values[0], w(), 10);
        blend.add("second", values[1], w(), 11);
        blend.add("third", values[2], w(), 12);

        EXPECT_FALSE(blend.remove(99));
        EXPECT_EQ(3, blend.getCount());
        EXPECT_EQ(nullptr, blend.find(99));
        EXPECT_EQ(values[1], blend.find(11));

        EXPECT_TRUE(blend.remove(10));
        EXPECT_EQ(1, weightDeletions);
        ASSERT_EQ(2, blend.getCount());
        EXPECT_EQ(12, blend.getEntry(0).id);
        EXPECT_TRUE(blend.getEntry(0).name == "third");
        EXPECT_EQ(11, blend.getEntry(1).id);
        EXPECT_EQ(nullptr, blend.find(10));

        EXPECT_TRUE(blend.remove(11));  // the last one: no exchange
        ASSERT_EQ(1, blend.getCount());
        EXPECT_EQ(12, blend.getEntry(0).id);
    }
    // The destructor deleted the remaining weight, never a value curve.
    EXPECT_EQ(3, weightDeletions);
    EXPECT_EQ(0, valueDeletions);
    for (Function<Vector3f>* v : values) {
        delete v;
    }
    EXPECT_EQ(3, valueDeletions);
}

TEST(BlendFunctionTest, RemoveTakesTheLastOfEqualIdsAndClearDeletesAll) {
    int deletions = 0;
    auto value = [&]() { return new ConstantCurve<Quatf>(0, 1, Quatf(), &deletions); };
    auto w = [&]() { return new ConstantCurve<float>(0, 1, 1.0f, &deletions); };
    Function<Quatf>* a = value();
    Function<Quatf>* b = value();
    BlendFunction<Quatf> blend;
    blend.add("a", a, w(), 5);
    blend.add("b", b, w(), 5);
    EXPECT_EQ(a, blend.find(5));  // find looks from the front
    EXPECT_TRUE(blend.remove(5));  // remove from the back
    ASSERT_EQ(1, blend.getCount());
    EXPECT_EQ(a, blend.getEntry(0).value);
    delete b;
    EXPECT_EQ(2, deletions);

    blend.add("c", value(), w(), 6);
    blend.clear();
    EXPECT_EQ(0, blend.getCount());
    EXPECT_EQ(6, deletions);
    Quatf out;
    EXPECT_FALSE(blend.evaluate(0.5f, out));
}
