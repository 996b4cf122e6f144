// Entities, variables and bindings: bind/retire timing, identifiers, listener calls, blended writes.
#include "animation/AnimationSystem.h"
#include "animation/LinearFunction.h"
#include "animation/PiecewiseFunction.h"
#include "tests/support/LogCapture.h"
#include "tests/animation/TestCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using kw::Quatf;
using kw::Vector3f;
using kw::test::ConstantCurve;
using kw::test::LogCapture;
using namespace kw::wv;

namespace {

// Holds copies of both names, so the expectations can compare text after the callback's pointers
// are out of use.
struct Ended {
    std::string animation;
    std::string entity;
    float endTime;
};

// Keeps the calls in the order they arrive. An empty list is how the tests show that no binding
// has been reported as ended.
class RecordingListener : public AnimationListener {
public:
    virtual ~RecordingListener() {}
    void animationEnded(const char* animationName, const char* entityName, float endTime) override {
        calls.push_back(Ended{animationName, entityName, endTime});
    }
    std::vector<Ended> calls;
};

// A clip whose "arm" position moves linearly from (from, 0, 0) to (to, 0, 0) over [0, length], with a
// constant "arm" rotation.
Animation* makeClip(const char* name, float length, float from, float to, const Quatf& rotation = Quatf()) {
    // The clip comes back on the heap and the caller must delete it. Both tracks are added with
    // true, which hands their curves to the clip, so that one delete frees them as well. Sharing
    // the name "arm" is no clash, because rotation and position tracks are looked up separately.
    Animation* clip = new Animation(name, length);
    PiecewiseFunction<Vector3f>* position = new PiecewiseFunction<Vector3f>();
    position->append(new LinearFunction<Vector3f>(0.0f, Vector3f(from, 0, 0), length, Vector3f(to, 0, 0)));
    position->buildSearchTree();
    clip->add("arm", position, true);
    clip->add("arm", new ConstantCurve<Quatf>(0.0f, length, rotation), true);
    return clip;
}

// Google Test builds a fresh fixture for each test, so the system, clips and targets start empty.
// Binding identifiers do not restart with it, as they are counted for the whole process. The
// members rotation and position are targets the system writes to; they outlive it because TearDown
// deletes the system before the fixture itself is destroyed.
class AnimationSystemTest : public ::testing::Test {
protected:
    void TearDown() override {
        delete system;  // before the clips, as the scene tears down
        for (Animation* a : clips) {
            delete a;
        }
    }
    Animation* addClip(Animation* clip) {
        // Stored before the expectation, so TearDown deletes the clip even when adding it fails. A
        // clip that is meant to be refused has to be pushed by hand instead, since this helper
        // expects success.
        clips.push_back(clip);
        EXPECT_TRUE(system->addAnimation(clip));
        return clip;
    }
    void addArm(const char* entity) {
        // A failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_TRUE(system->addVariable(entity, "arm", &rotation));
        ASSERT_TRUE(system->addVariable(entity, "arm", &position));
    }

    AnimationSystem* system = new AnimationSystem();
    std::vector<Animation*> clips;
    Quatf rotation;
    Vector3f position;
    RecordingListener listener;
};

} // namespace

TEST_F(AnimationSystemTest, EntitiesAndVariables) {
    LogCapture log;
    AnimationSystem::Entity* e = system->getEntity("dancer");
    // Compares the whole log, so creating the entity must write this one line and nothing more.
    // The second lookup then has to return the same pointer and leave the count at one.
    EXPECT_EQ("Adding entity \"dancer\"\n", log.text());
    EXPECT_EQ(e, system->getEntity("dancer"));
    EXPECT_EQ(1, log.count("Adding entity"));
    EXPECT_TRUE(e->getName() == "dancer");

    addArm("dancer");
    Vector3f other;
    // The refusal goes by variable type and name, not by target: a different address under a taken
    // name is still turned down. The first target stays in place, as the check on &rotation shows.
    EXPECT_FALSE(system->addVariable("dancer", "arm", &other));
    EXPECT_EQ(1, log.count("Entity \"dancer\" already has Vector3f variable \"arm\"\n"));
    Quatf otherQ;
    EXPECT_FALSE(system->addVariable("dancer", "arm", &otherQ));
    EXPECT_EQ(1, log.count("Entity \"dancer\" already has Quatf variable \"arm\"\n"));
    ASSERT_EQ(1, e->getQuatfVariables().getCount());
    ASSERT_EQ(1, e->getVector3fVariables().getCount());
    EXPECT_EQ(&rotation, e->getQuatfVariables()[0].target);
    // The blend exists as soon as the variable does, with no entries until something is bound.
    EXPECT_EQ(0, e->getQuatfVariables()[0].blend->getCount());

    // addVariable creates a missing entity.
    EXPECT_TRUE(system->addVariable("second", "arm", &other));
    EXPECT_EQ(1, log.count("Adding entity \"second\"\n"));
}

TEST_F(AnimationSystemTest, DuplicateAnimationKeepsTheFirst) {
    LogCapture log;
    Animation* first = addClip(makeClip("walk", 1.0f, 0, 1));
    Animation* second = makeClip("walk", 2.0f, 0, 1);
    // The refused clip still belongs to the test, so it goes on the list for TearDown to delete.
    clips.push_back(second);
    EXPECT_FALSE(system->addAnimation(second));
    // Both calls log text ending this way, including the one that returned false, so the count
    // says nothing about how many clips were kept.
    EXPECT_EQ(2, log.count("added animation \"walk\"\n"));
    addArm("dancer");
    float end = 0.0f;
    ASSERT_TRUE(system->bind("dancer", "walk", 0.0f, 1.0f, nullptr, end));
    // The two lengths differ so that the end time tells which clip was found: 0 + 1.0 * 1 = 1.0
    // for the first, where the second would give 2.0.
    EXPECT_EQ(first->getLength(), end);
}

TEST_F(AnimationSystemTest, BindFailuresConsumeNoIdentifier) {
    LogCapture log;
    addClip(makeClip("walk", 2.0f, 0, 1));
    // bind() refuses an unknown entity, so it has to be created first.
    system->getEntity("dancer");
    float end = -1.0f;
    ASSERT_TRUE(system->bind("dancer", "walk", 0.0f, 1.0f, nullptr, end));
    // Read back rather than assumed: the number depends on how many bindings earlier tests made in
    // the same process. The later checks are all relative to it.
    int firstId = system->getBinding(0).id;

    EXPECT_FALSE(system->bind("nobody", "walk", 0.0f, 1.0f, nullptr, end));
    EXPECT_EQ(1, log.count("AnimationSystem::bind() no entity \"nobody\"\n"));
    EXPECT_FALSE(system->bind("dancer", "run", 0.0f, 1.0f, nullptr, end));
    EXPECT_EQ(1, log.count("AnimationSystem::bind() no animation \"run\"\n"));
    EXPECT_EQ(1, log.count("Adding entity"));  // bind never creates an entity
    EXPECT_EQ(1, system->getBindingCount());

    // Identifiers are process-wide: a second system continues the same sequence.
    AnimationSystem other;
    Animation* clip = makeClip("walk", 2.0f, 0, 1);
    other.addAnimation(clip);
    other.getEntity("dancer");
    ASSERT_TRUE(other.bind("dancer", "walk", 0.0f, 1.0f, nullptr, end));
    // A step of exactly one shows that the two failed calls in between used up no number. The next
    // bind, back in the first system, takes the one after that.
    EXPECT_EQ(firstId + 1, other.getBinding(0).id);
    ASSERT_TRUE(system->bind("dancer", "walk", 0.0f, 1.0f, nullptr, end));
    EXPECT_EQ(firstId + 2, system->getBinding(1).id);
    delete clip;
}

TEST_F(AnimationSystemTest, RetiresOnlyAfterEndTime) {
    addClip(makeClip("walk", 2.0f, 0, 1));
    system->getEntity("dancer");  // no variables: the binding still ends and is reported
    float end = 0.0f;
    ASSERT_TRUE(system->bind("dancer", "walk", 100.0f, 1.0f, &listener, end));
    // Start plus length times repeats: 100 + 2 * 1 = 102. The same value is returned to the caller
    // and stored in the binding.
    EXPECT_EQ(102.0f, end);
    EXPECT_EQ(102.0f, system->getBinding(0).endTime);
    system->update(101.0f);
    // A binding is retired when time has passed its end, not when it reaches it. At exactly 102 it
    // is still listed and the listener has heard nothing; 102.01 is the first update here that
    // removes it.
    system->update(102.0f);
    EXPECT_EQ(1, system->getBindingCount());
    EXPECT_TRUE(listener.calls.empty());
    system->update(102.01f);
    EXPECT_EQ(0, system->getBindingCount());
    ASSERT_EQ(1u, listener.calls.size());
    EXPECT_EQ("walk", listener.calls[0].animation);
    EXPECT_EQ("dancer", listener.calls[0].entity);
    // The listener is given the planned end, 102, not the 102.01 of the frame that noticed it.
    // Chained clips can therefore start without a gap.
    EXPECT_EQ(102.0f, listener.calls[0].endTime);
    // A later update must not report the same ending again.
    system->update(200.0f);
    EXPECT_EQ(1u, listener.calls.size());

    // repeats scale the clip length.
    ASSERT_TRUE(system->bind("dancer", "walk", 10.0f, 2.5f, nullptr, end));
    EXPECT_EQ(15.0f, end);
}

TEST_F(AnimationSystemTest, WritesTrackReplayIntoVariables) {
    addClip(makeClip("walk", 2.0f, 0, 4));
    addArm("dancer");
    Vector3f marker(-7, -7, -7);
    Vector3f untouched = marker;
    ASSERT_TRUE(system->addVariable("dancer", "leg", &untouched));  // no track of that name
    float end = 0.0f;
    // The clip covers 4 units in 2 seconds, so x is twice the time within the current pass. Two
    // repeats run from 10 to 14. At 11.5 the local time is 1.5 and x is 3; at 12.5 the second pass
    // has begun, the local time is 0.5 and x is back to 1.
    ASSERT_TRUE(system->bind("dancer", "walk", 10.0f, 2.0f, nullptr, end));
    EXPECT_EQ(14.0f, end);

    struct Case {
        float t;
        float x;
    } cases[] = {{10.0f, 0.0f}, {10.5f, 1.0f}, {11.5f, 3.0f}, {12.5f, 1.0f}, {13.5f, 3.0f}};
    for (const Case& c : cases) {
        system->update(c.t);
        // The raw track value is expected even at 10.0, the first instant of the fade, because a
        // lone entry plays at full strength whatever its weight.
        EXPECT_NEAR(c.x, position.x, 1e-5f) << "t = " << c.t;
    }
    EXPECT_EQ(marker.x, untouched.x);

    // Before the replay starts and after its end the blend has no value: the target keeps its value.
    position = Vector3f(5, 5, 5);
    // At 14.0 the binding has not been retired yet, so this covers an update where an entry is
    // present but has no value. The 5 written above must survive it.
    system->update(14.0f);  // the replay's last instant yields nothing
    EXPECT_EQ(5.0f, position.x);
    system->update(20.0f);
    EXPECT_EQ(0, system->getBindingCount());
    // Retirement has to take the entry out of both the rotation and the position blend, not just
    // drop the binding.
    EXPECT_EQ(0, system->getEntity("dancer")->getVector3fVariables()[0].blend->getCount());
    EXPECT_EQ(0, system->getEntity("dancer")->getQuatfVariables()[0].blend->getCount());
}

TEST_F(AnimationSystemTest, OverlappingBindingsBlendAndRetireByIdentifier) {
    addClip(makeClip("still", 2.0f, 2, 2));
    addClip(makeClip("other", 2.0f, 6, 6));
    addArm("dancer");
    float end1 = 0.0f, end2 = 0.0f;
    // The first binding runs from 0 to 2 and the second from 1 to 3. Fades take 15 % of the span
    // but at most 0.25 s, so here they last 0.25 s: the first falls from 1.75 to 2.0 and the
    // second rises from 1.0 to 1.25. Constant clips of 2 and 6 make the mix depend on the weights
    // alone.
    ASSERT_TRUE(system->bind("dancer", "still", 0.0f, 1.0f, &listener, end1));
    ASSERT_TRUE(system->bind("dancer", "other", 1.0f, 1.0f, &listener, end2));
    AnimationSystem::Entity* e = system->getEntity("dancer");
    BlendFunction<Vector3f>* blend = e->getVector3fVariables()[0].blend;
    ASSERT_EQ(2, blend->getCount());
    // Taken before the update, because retiring the first binding changes the positions in the
    // list.
    int secondId = system->getBinding(1).id;

    // t = 1.0: the second clip's envelope is at its first instant (weight 0); the first is on its plateau.
    system->update(1.0f);
    EXPECT_NEAR(2.0f, position.x, 1e-5f);
    // t = 1.875: the first halfway down its fall (weight 0.5), the second on its plateau.
    system->update(1.875f);
    // (1 + 6) / 1.5 is about 4.67. Dividing by the sum of the weights keeps the result between 2
    // and 6 although the weights do not add up to one.
    EXPECT_NEAR((0.5f * 2.0f + 1.0f * 6.0f) / 1.5f, position.x, 1e-4f);

    system->update(2.5f);  // retires the first binding only
    ASSERT_EQ(1u, listener.calls.size());
    EXPECT_EQ("still", listener.calls[0].animation);
    ASSERT_EQ(1, blend->getCount());
    // Blend entries carry the identifier of their binding, which is how the right one is removed
    // while another clip drives the same variable.
    EXPECT_EQ(secondId, blend->getEntry(0).id);
    EXPECT_EQ(1, e->getQuatfVariables()[0].blend->getCount());
    EXPECT_NEAR(6.0f, position.x, 1e-5f);  // alone: full strength
}

TEST_F(AnimationSystemTest, SameClipTwiceAndRotationOnlyTracks) {
    // A turn of 1 radian about Z: the quaternion holds the half angle, and sine and cosine of the
    // same angle give unit length. Mixing it with itself and normalising must return it unchanged.
    Quatf turn(0, 0, std::sin(0.5f), std::cos(0.5f));
    addClip(makeClip("spin", 2.0f, 1, 1, turn));
    Animation* rotOnly = addClip(new Animation("nod", 2.0f));
    rotOnly->add("head", new ConstantCurve<Quatf>(0.0f, 2.0f, turn), true);
    addArm("dancer");
    Vector3f headPosition(3, 3, 3);
    ASSERT_TRUE(system->addVariable("dancer", "head", &headPosition));  // position only

    float end = 0.0f;
    ASSERT_TRUE(system->bind("dancer", "spin", 0.0f, 1.0f, nullptr, end));
    ASSERT_TRUE(system->bind("dancer", "spin", 0.5f, 1.0f, nullptr, end));
    ASSERT_TRUE(system->bind("dancer", "nod", 0.0f, 1.0f, nullptr, end));
    AnimationSystem::Entity* e = system->getEntity("dancer");
    // Binding one clip twice gives two separate entries. "nod" adds none here, since it has no
    // "arm" track.
    EXPECT_EQ(2, e->getQuatfVariables()[0].blend->getCount());
    EXPECT_EQ(0, e->getVector3fVariables()[1].blend->getCount());  // the rotation track is ignored

    // Started after the binds so that it records just the update.
    LogCapture log;
    // Both "spin" bindings are between their fades at 1.0, the first on its plateau from 0.25 to
    // 1.75 and the second from 0.75 to 2.25.
    system->update(1.0f);
    EXPECT_NEAR(turn.z, rotation.z, 1e-5f);
    EXPECT_NEAR(turn.w, rotation.w, 1e-5f);
    EXPECT_EQ(3.0f, headPosition.x);
    // The number is the count of entries in the blend. One line means that one rotation blend with
    // two entries was evaluated in this frame.
    EXPECT_EQ(1, log.count("quat 2\n"));
}

TEST_F(AnimationSystemTest, ListenerMayBindDuringRetirement) {
    // A listener that chains a new clip from inside the callback.
    struct Chain : AnimationListener {
        virtual ~Chain() {}
        void animationEnded(const char*, const char* entity, float endTime) override {
            float end = 0.0f;
            // The limit stops the chain from renewing itself for ever. The three original bindings
            // see counts 0, 1 and 2, so each of them gets a successor.
            if (count++ < 3) {
                // bind() stands on the left of && so that it still runs after an earlier failure;
                // ok then stays false.
                ok = owner->bind(entity, "walk", endTime, 1.0f, this, end) && ok;
            }
        }
        AnimationSystem* owner = nullptr;
        int count = 0;
        bool ok = true;
    } chain;
    chain.owner = system;
    addClip(makeClip("walk", 1.0f, 0, 1));
    addArm("dancer");
    float end = 0.0f;
    // Enough other bindings that appending from the callback has to grow the array.
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(system->bind("dancer", "walk", 0.0f, 1.0f, &chain, end));
    }
    // The originals ended at 1.0 and are retired here. Their successors run from 1.0 to 2.0, so
    // they are not due in this same update and the count stops at three.
    system->update(1.5f);
    EXPECT_TRUE(chain.ok);
    EXPECT_EQ(3, chain.count);
    EXPECT_EQ(3, system->getBindingCount());
    for (int i = 0; i < system->getBindingCount(); i++) {
        // An end of 1.0 would mean that an original was kept or a successor lost while the array
        // changed under the retirement loop.
        EXPECT_EQ(2.0f, system->getBinding(i).endTime);
    }
    // Three entries again: the old ones were removed and the new ones attached, although both
    // happened within one update.
    EXPECT_EQ(3, system->getEntity("dancer")->getVector3fVariables()[0].blend->getCount());
}

TEST(AnimationSystemLifetimeTest, DestructionDeletesCurvesButNotClipsOrListenersCalls) {
    int deletions = 0;
    Animation* clip = new Animation("walk", 5.0f);
    clip->add("arm", new ConstantCurve<Quatf>(0, 5, Quatf(), &deletions), true);
    RecordingListener listener;
    Quatf target;
    {
        AnimationSystem system;
        system.addAnimation(clip);
        system.addVariable("dancer", "arm", &target);
        float end = 0.0f;
        // The two bindings end at 5 and 6, so both are still running when the system is destroyed
        // after the update at 2.0. The listener must hear nothing, as destruction is not an
        // ending.
        ASSERT_TRUE(system.bind("dancer", "walk", 0.0f, 1.0f, &listener, end));
        ASSERT_TRUE(system.bind("dancer", "walk", 1.0f, 1.0f, &listener, end));
        system.update(2.0f);
    }
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(0, deletions);  // the track curve belongs to the clip
    EXPECT_NE(nullptr, clip->getQuatfFunction("arm"));
    delete clip;
    EXPECT_EQ(1, deletions);
}
