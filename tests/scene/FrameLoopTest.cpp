// The one frame order: the schedule is advanced on the pass's clock, the input runs, then the figures are drawn
// with the schedule's fade read after the input, the banner where it is allowed and wanted, and the frame shown.
#include "scene/FrameLoop.h"

#include "foundation/Clock.h"
#include "image/Image.h"
#include "image/JPEG.h"
#include "scene/Stage.h"
#include "tests/scene/SelectionTestSupport.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/ScratchTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kw::wv {
namespace {

using Log = std::vector<std::string>;

class RecordingSurface : public FrameSurface {
public:
    explicit RecordingSurface(Log& log) : _log(log) {}
    void handleInput() override { _log.push_back("input"); }
    void beginFrame() override { _log.push_back("begin"); }
    void presentFrame() override { _log.push_back("present"); }

private:
    Log& _log;
};

class RecordingSchedule : public FrameSchedule {
public:
    explicit RecordingSchedule(Log& log) : _log(log) {}
    void advance(uint32_t ticks) override { _log.push_back("advance " + std::to_string(ticks)); }
    int getFadeAlpha() override {
        _log.push_back("fade");
        return 128;
    }

private:
    Log& _log;
};

class FrameLoopTest : public kw::test::ScratchTest {
protected:
    FrameLoopTest() : ScratchTest("frameloop", true), _gl(64, 64) {}
    void SetUp() override {
        ScratchTest::SetUp();
        ASSERT_TRUE(_gl.isReady());
        Image banner(256, 256);
        std::memset(banner.getPixels(), 200, static_cast<size_t>(256) * 256 * 3);
        ASSERT_TRUE(JPEG::save(banner, "helpBanner.jpg", 90));
        Clock::setTestTime(5000);
    }
    void TearDown() override {
        Clock::clearTestTime();
        ScratchTest::TearDown();
    }
    kw::test::OffscreenGL _gl;
};

TEST_F(FrameLoopTest, TheOrderOfAFrame) {
    testing::TestLibrary frames({50});
    Stage stage(1.0f, screensaverCamera);
    Log log;
    RecordingSurface surface(log);
    RecordingSchedule schedule(log);
    FrameLoop loop(stage, surface, frames.library, &schedule, false);
    loop.runFrame();
    Clock::advanceTestTime(40);
    loop.runFrame();
    const Log expected = {"advance 5000", "input", "fade", "begin", "present",
                          "advance 5040", "input", "fade", "begin", "present"};
    EXPECT_EQ(expected, log);

    log.clear();
    FrameLoop unscheduled(stage, surface, frames.library, nullptr, false);
    unscheduled.runFrame();
    EXPECT_EQ((Log{"input", "begin", "present"}), log) << "the configuration tool's preview has no schedule";
}

TEST_F(FrameLoopTest, TheBannerMovesOnlyWhereAllowedAndWanted) {
    struct Case {
        bool allowed;
        bool showHelp;
        bool moves;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        testing::TestLibrary frames({50});
        frames.library.showHelp = c.showHelp;
        Stage stage(1.0f, screensaverCamera);
        stage.loadHelpBanner("helpBanner.jpg");
        Log log;
        RecordingSurface surface(log);
        FrameLoop loop(stage, surface, frames.library, nullptr, c.allowed);
        const float before = stage.getBanner().getScroll();
        loop.runFrame();
        Clock::advanceTestTime(50);
        loop.runFrame();
        EXPECT_EQ(c.moves, stage.getBanner().getScroll() != before) << c.allowed << c.showHelp;
    }
}

TEST_F(FrameLoopTest, ALongPauseMovesTheBannerByATenthOfASecondAtMost) {
    testing::TestLibrary frames({50});
    frames.library.showHelp = true;
    Stage stage(1.0f, screensaverCamera);
    stage.loadHelpBanner("helpBanner.jpg");
    Log log;
    RecordingSurface surface(log);
    FrameLoop loop(stage, surface, frames.library, nullptr, true);
    loop.runFrame();
    const float first = stage.getBanner().getScroll();
    Clock::advanceTestTime(60000);
    loop.runFrame();
    EXPECT_FLOAT_EQ(first - 0.1f * 0.5f, stage.getBanner().getScroll());
}

} // namespace
} // namespace kw::wv
