/*
 * Runs the two schedulers on the test clock and checks when they switch picture frames and how the
 * screensaver fades. A scheduler asks its selector for a frame, the selector resets the stage and
 * adds the frame there, and the tests count those calls. ScreensaverScheduler is stepped with
 * seconds and PreviewScheduler with millisecond ticks. The test time is static state of Clock, so
 * it has to be set before the first step and cleared after each test.
 */
#include "scene/Schedulers.h"

#include "foundation/Clock.h"
#include "foundation/Util.h"
#include "description/PictureFrameDescription.h"
#include "scene/PictureFrameSelection.h"
#include "scene/PictureFrameSet.h"
#include "tests/scene/SelectionTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace kw::wv {
namespace {

using testing::RecordingStage;
using testing::TestLibrary;

// Drives the screensaver's loop on the test clock: one pass every step milliseconds, the time in seconds taken at
// the start of the pass as the loop does.
class ScreensaverTimeline : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a test that stops early does not leave its time to the
    // next one.
    void TearDown() override { Clock::clearTestTime(); }

    // Builds library, selector and scheduler in this order, since each takes the one before it.
    // The stage is not replaced, so its counts carry on when a test calls start() again.
    void start(std::vector<int> frequencies, int time) {
        _frames.reset(new TestLibrary(frequencies, time));
        _selector.reset(new PictureFrameSelector(_frames->library, _stage, false));
        _scheduler.reset(new ScreensaverScheduler(*_selector));
        Clock::setTestTime(StartMs);
    }

    // Runs passes until the clock reads until (milliseconds), returning the alpha of the last pass.
    int runUntil(unsigned until, unsigned step = 10) {
        // The clock moves before each pass, so the last pass falls at until or less than one step
        // after it. If the clock is already there, no pass runs and -1 comes back.
        int alpha = -1;
        while (Clock::getTickCount() < until) {
            Clock::advanceTestTime(step);
            alpha = pass();
        }
        return alpha;
    }
    // The alpha is read after the step, so it already reflects a switch made in the same pass.
    int pass() {
        _scheduler->step(Clock::getSeconds());
        return _scheduler->getFadeAlpha();
    }

    // The clock starts at 1000 s, so a play time or fade counted from zero instead of from the
    // switch would show. A float of this size still resolves about 0.1 ms, well below the 10 ms
    // step.
    static constexpr unsigned StartMs = 1000000;
    RecordingStage _stage;
    // Members are destroyed in reverse order: the scheduler goes first, then the selector, then
    // the library it works on.
    std::unique_ptr<TestLibrary> _frames;
    std::unique_ptr<PictureFrameSelector> _selector;
    std::unique_ptr<ScreensaverScheduler> _scheduler;
};

TEST_F(ScreensaverTimeline, FadesInOverASecondPlaysAndFadesOutOverTheLastSecond) {
    start({50, 50, 50}, 50); // 35 s of play
    const unsigned T = StartMs;
    EXPECT_EQ(0, pass());
    EXPECT_EQ(1, _stage.resets);
    struct Case {
        unsigned at;
        int low, high;
    } cases[] = {
        {T + 250, 35, 45},        // 3s² − 2s³ at a quarter: 0.156
        {T + 500, 120, 135},      // half way
        {T + 1000, 250, 255},     // in, the last value inside the interval stays
        {T + 20000, 255, 255},    // playing
        {T + 34000, 255, 255},    // the fade-out starts at T + p − 1
        {T + 34500, 120, 140},
        {T + 34990, 0, 2},
    };
    // The cases must stay in rising order, as the clock only moves forward. The ranges leave room
    // for rounding: at a quarter of the fade, 0.156 × 255 is about 40, hence 35 to 45.
    for (const Case& c : cases) {
        int alpha = runUntil(c.at);
        EXPECT_GE(alpha, c.low) << "at T + " << c.at - T << " ms";
        EXPECT_LE(alpha, c.high) << "at T + " << c.at - T << " ms";
        EXPECT_EQ(1, _stage.resets) << "no switch before the play time is over";
    }
    runUntil(T + 35010);
    EXPECT_EQ(2, _stage.resets);
    // About a tenth of a second into the new fade the curve gives 3 × 0.01 − 2 × 0.001 = 0.028, an
    // alpha near 7. A fade that was not restarted would be far above 40 or at 255.
    EXPECT_LE(runUntil(T + 35100), 40); // the next one fades in from black
}

TEST_F(ScreensaverTimeline, PlayTimeRunsFromTenToSixtySeconds) {
    struct Case {
        int time;
        float seconds;
    } cases[] = {{0, 10.0f}, {50, 35.0f}, {100, 60.0f}};
    // The play time is 10 s plus half a second for each unit of the frame's time: 50 gives 10 + 25
    // = 35.
    for (const Case& c : cases) {
        start({50, 50}, c.time);
        pass();
        EXPECT_FLOAT_EQ(Clock::getSeconds() + c.seconds, _scheduler->getNextSwitch()) << c.time;
        EXPECT_FLOAT_EQ(_scheduler->getNextSwitch() - 1.0f, _scheduler->getNextFade()) << c.time;
    }
}

TEST_F(ScreensaverTimeline, PlayAndFadeStartWhenTheFigureHasLoaded) {
    start({50, 50}, 0);
    // The stage takes 3 s to load, as a large figure may.
    struct SlowStage : RecordingStage {
        void addPictureFrame(PictureFrameDescription* d) override {
            RecordingStage::addPictureFrame(d);
            Clock::advanceTestTime(3000);
        }
    } slow;
    PictureFrameSelector selector(_frames->library, slow, false);
    ScreensaverScheduler scheduler(selector);
    scheduler.step(Clock::getSeconds());
    EXPECT_EQ(0, scheduler.getFadeAlpha());
    EXPECT_FLOAT_EQ(StartMs * 0.001f + 3.0f + 10.0f, scheduler.getNextSwitch());
}

TEST_F(ScreensaverTimeline, FirstSwitchIsByIndexThenRandomNeverTheSameTwice) {
    start({50, 50, 50}, 0);
    _frames->library.currentIndex = 2;
    Util::seedRandom(99);
    pass();
    EXPECT_EQ(_frames->library.instanceList[2], _stage.shown.at(0));
    for (int i = 1; i <= 6; ++i) {
        // Switch i comes at about i × 10 s plus a small delay for each pass, and the next one 10 s
        // later. Looking at i × 10.5 s falls between them: the sixth check is at 63 s, after the
        // switch near 60 s and before the one near 70 s.
        runUntil(StartMs + i * 10500, 50); // each switch comes a pass after its time
        ASSERT_EQ(size_t(i + 1), _stage.shown.size());
        EXPECT_NE(_stage.shown[i - 1], _stage.shown[i]);
    }
}

// The scene of a real window without the window: the figures really load (and here fail to).
struct SceneStage : PictureFrameStage {
    void resetScene() override {
        scene.reset(new PictureFrameSet(4.0f / 3.0f, SkinningPasses::sse2(), String("no-such-library")));
    }
    void addPictureFrame(PictureFrameDescription* d) override {
        ++loads;
        scene->add(d);
    }
    std::unique_ptr<PictureFrameSet> scene;
    int loads = 0;
};

TEST_F(ScreensaverTimeline, FrameWhoseFigureFailsToLoadShowsAnEmptySceneForItsPlayTime) {
    start({50, 50}, 0);
    for (int i = 0; i < 2; ++i) _frames->library.instanceList[i]->setSkeletonFile(String("missing.skel"));
    SceneStage stage;
    PictureFrameSelector selector(_frames->library, stage, false);
    ScreensaverScheduler scheduler(selector);
    // The passes stop at 9.8 s, inside the play time of 10 s. A failed load has to count as a
    // switch, or each of these passes would try the files again.
    for (unsigned ms = 0; ms < 9900; ms += 100) {
        Clock::setTestTime(StartMs + ms);
        scheduler.step(Clock::getSeconds());
    }
    EXPECT_EQ(1, stage.loads) << "not tried again before its play time is over";
    EXPECT_EQ(0, stage.scene->getCount());
    Clock::setTestTime(StartMs + 10100);
    scheduler.step(Clock::getSeconds());
    EXPECT_EQ(2, stage.loads);
}

TEST_F(ScreensaverTimeline, OneFrameIsShownOnceAndNeverFadesOut) {
    start({50}, 0);
    pass();
    // The fade-in is run in 10 ms passes first. With the 500 ms passes used next it would stop at
    // a value in between and never reach 255.
    runUntil(StartMs + 1000);
    // 200 s is twenty play times of 10 s, so a fade-out or a second reset would have shown by now.
    EXPECT_EQ(255, runUntil(StartMs + 200000, 500));
    EXPECT_EQ(1, _stage.resets);
}

TEST_F(ScreensaverTimeline, AtALowFrameRateTheFadeInKeepsItsLastValue) {
    start({50, 50}, 50);
    pass();
    // One pass falls half way through the fade: 0.5 × 255 = 127.5, cut to 127. The next comes at
    // 1.5 s, past the end of the fade-in, and nothing raises the alpha to 255 then.
    EXPECT_EQ(127, runUntil(StartMs + 500, 500));
    EXPECT_EQ(127, runUntil(StartMs + 1500, 1000));
}

TEST_F(ScreensaverTimeline, EmptyLibraryNeverSwitches) {
    start({}, 50);
    pass();
    runUntil(StartMs + 100000, 1000);
    EXPECT_EQ(0, _stage.resets);
    // With nothing to show, the next switch is put more than 1e8 s ahead, over three years, so no
    // pass gets there.
    EXPECT_GT(_scheduler->getNextSwitch(), 1e8f);
}

TEST(PreviewScheduler, ShowsTheCurrentFrameAndAnotherEveryThirtySeconds) {
    struct Case {
        unsigned start;
    } cases[] = {{5000}, {0xFFFFF000u}, {0x7FFFF000u}}; // ordinary, wrapping, passing the signed maximum
    for (const Case& c : cases) {
        TestLibrary frames({50, 50});
        frames.library.currentIndex = 1;
        RecordingStage stage;
        PictureFrameSelector selector(frames.library, stage, true);
        PreviewScheduler scheduler(selector);
        Clock::setTestTime(c.start);
        scheduler.start(Clock::getTickCount());
        ASSERT_EQ(1u, stage.shown.size());
        EXPECT_EQ(frames.library.instanceList[1], stage.shown[0]);
        Clock::advanceTestTime(30000);
        scheduler.step(Clock::getTickCount());
        EXPECT_EQ(1u, stage.shown.size()) << "not before the deadline has passed";
        Clock::advanceTestTime(1);
        scheduler.step(Clock::getTickCount());
        ASSERT_EQ(2u, stage.shown.size()) << c.start;
        // With two frames, the random choice can only be the one not shown.
        EXPECT_EQ(frames.library.instanceList[0], stage.shown[1]);
        Clock::advanceTestTime(30000);
        scheduler.step(Clock::getTickCount());
        EXPECT_EQ(2u, stage.shown.size()) << "the next deadline counts from the switch";
        Clock::advanceTestTime(1);
        scheduler.step(Clock::getTickCount());
        EXPECT_EQ(3u, stage.shown.size());
    }
    // This test has no fixture, so it clears the test time itself.
    Clock::clearTestTime();
}

} // namespace
} // namespace kw::wv
