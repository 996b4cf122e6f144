// Track tables of a clip: separate rotation and position names, duplicates, ownership of curves.
#include "animation/Animation.h"
#include "tests/support/LogCapture.h"
#include "tests/animation/TestCurves.h"

#include <gtest/gtest.h>

using kw::Quatf;
using kw::Vector3f;
using kw::test::ConstantCurve;
using kw::test::LogCapture;
using namespace kw::wv;

TEST(AnimationTest, RotationAndPositionTracksShareNames) {
    Animation clip("walk", 10.0f);
    EXPECT_TRUE(clip.getName() == "walk");
    EXPECT_EQ(10.0f, clip.getLength());
    clip.setLength(2.5f);
    EXPECT_EQ(2.5f, clip.getLength());

    ConstantCurve<Quatf> rotation(0, 1, Quatf());
    ConstantCurve<Vector3f> position(0, 1, Vector3f());
    // The curves live on the stack, so they are added with false; with true the clip would try to
    // delete them.
    EXPECT_TRUE(clip.add("hips", &rotation, false));
    EXPECT_TRUE(clip.add("hips", &position, false));
    EXPECT_EQ(&rotation, clip.getQuatfFunction("hips"));
    EXPECT_EQ(&position, clip.getVector3fFunction("hips"));
    // Lookup is by exact name: a change of case, a prefix, a trailing space and the empty name
    // must all miss.
    for (const char* absent : {"Hips", "hip", "hips ", ""}) {
        EXPECT_EQ(nullptr, clip.getQuatfFunction(absent)) << absent;
        EXPECT_EQ(nullptr, clip.getVector3fFunction(absent)) << absent;
    }
}

TEST(AnimationTest, DuplicateTrackIsRefusedAndLeftToCaller) {
    LogCapture log;
    int deletions = 0;
    // The curves share one counter, which goes up as each is destroyed and so shows who deleted
    // what, and when.
    ConstantCurve<Quatf>* first = new ConstantCurve<Quatf>(0, 1, Quatf(), &deletions);
    ConstantCurve<Quatf>* second = new ConstantCurve<Quatf>(0, 1, Quatf(), &deletions);
    ConstantCurve<Vector3f>* third = new ConstantCurve<Vector3f>(0, 1, Vector3f(), &deletions);
    ConstantCurve<Vector3f>* fourth = new ConstantCurve<Vector3f>(0, 1, Vector3f(), &deletions);
    {
        Animation clip("walk", 1.0f);
        EXPECT_TRUE(clip.add("hips", first, true));
        EXPECT_FALSE(clip.add("hips", second, true));
        EXPECT_EQ(0, deletions);  // the refused curve is still the caller's
        EXPECT_EQ(first, clip.getQuatfFunction("hips"));
        // Compares the whole log, so the successful add before it must have written nothing.
        EXPECT_EQ("Animation::add()  couldn't add quatf track \"hips\"\n", log.text());

        EXPECT_TRUE(clip.add("knee", third, true));
        // A refusal is the same whatever the ownership flag says: the curve stays with the caller,
        // who deletes it below.
        EXPECT_FALSE(clip.add("knee", fourth, false));
        EXPECT_EQ(1, log.count("Animation::add()  couldn't add vector3f track \"knee\"\n"));
    }
    EXPECT_EQ(2, deletions);  // first and third, owned by the clip
    delete second;
    delete fourth;
}

TEST(AnimationTest, DeletesOnlyOwnedCurves) {
    int deletions = 0;
    // Declared outside the block so that it outlives the clip. Its own destruction comes after the
    // check and is not counted.
    ConstantCurve<Quatf> borrowed(0, 1, Quatf(), &deletions);
    {
        Animation clip("walk", 1.0f);
        // Enough tracks to spread over several chains of the table.
        for (int i = 0; i < 40; i++) {
            kw::String name;
            name.format("bone%d", i);
            clip.add(name, new ConstantCurve<Quatf>(0, 1, Quatf(), &deletions), true);
            clip.add(name, new ConstantCurve<Vector3f>(0, 1, Vector3f(), &deletions), true);
        }
        clip.add("borrowed", &borrowed, false);
    }
    // 40 names with a rotation and a position each make 80 owned curves. A count of 81 would mean
    // that the borrowed one had been deleted too.
    EXPECT_EQ(80, deletions);
}
