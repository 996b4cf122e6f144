// The per-frame path must not touch the heap: the program's global operator new counts (see
// tests/support/AllocationCounter.h), and the tests count around a frame update or a curve evaluation.
#include "animation/AnimationSystem.h"
#include "animation/LinearFunction.h"
#include "animation/PiecewiseFunction.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/BoneClips.h"

#include <gtest/gtest.h>

using kw::Quatf;
using kw::Vector3f;
using kw::test::AllocationCounter;
using kw::test::addBoneVariables;
using kw::test::makeClip;
using namespace kw::wv;

TEST(AllocationTest, CounterSeesAllocations) {
    AllocationCounter counter;
    // Kept through a volatile pointer: the compiler may leave out an allocation that nothing uses.
    int* volatile p = new int(3);
    delete p;
    EXPECT_EQ(1, counter.getCount());
}

TEST(AllocationTest, FrameUpdateWithoutRetirementAllocatesNothing) {
    const int bones = 16;
    Quatf rotations[bones];
    Vector3f positions[bones];
    Animation* a = makeClip("a", bones, 5);
    Animation* b = makeClip("b", bones, 5);
    {
        AnimationSystem system;
        system.addAnimation(a);
        system.addAnimation(b);
        addBoneVariables(system, "dancer", bones, rotations, positions);
        float end = 0.0f;
        ASSERT_TRUE(system.bind("dancer", "a", 0.0f, 2.0f, nullptr, end));
        ASSERT_TRUE(system.bind("dancer", "b", 2.0f, 1.0f, nullptr, end));
        system.update(0.5f);  // one entry per blend
        long counted = 0;
        {
            AllocationCounter counter;
            for (float t = 0.0f; t <= 6.0f; t += 0.125f) {  // alone, then overlapping
                system.update(t);
            }
            counted = counter.getCount();
        }
        EXPECT_EQ(0, counted);
        EXPECT_EQ(2, system.getBindingCount());
        EXPECT_NE(0.0f, positions[0].x);

        // Retirement frees memory; that frame is allowed to differ.
        system.update(6.5f);
        EXPECT_EQ(1, system.getBindingCount());
    }
    delete a;
    delete b;
}

TEST(AllocationTest, PiecewiseEvaluateAllocatesNothing) {
    Animation* clip = makeClip("long", 1, 1000);
    Function<Quatf>* rotation = clip->getQuatfFunction("bone0");
    Function<Vector3f>* position = clip->getVector3fFunction("bone0");
    ASSERT_NE(nullptr, rotation);
    int found = 0;
    long counted = 0;
    {
        AllocationCounter counter;
        for (float t = -1.0f; t < 1001.0f; t += 0.37f) {
            Quatf q;
            Vector3f v;
            found += rotation->evaluate(t, q) ? 1 : 0;
            found += position->evaluate(t, v) ? 1 : 0;
        }
        counted = counter.getCount();
    }
    EXPECT_EQ(0, counted);
    EXPECT_GT(found, 5000);
    delete clip;
}
