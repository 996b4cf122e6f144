// The one frame order: the schedule is advanced on the pass's clock, the input runs, then the figures are drawn
// with the schedule's fade read after the input, the banner where it is allowed and wanted, and the frame shown;
// a frame that comes too soon waits for its time instead. On the starter library the loop allocates nothing.
#include "scene/FrameLoop.h"
#include "library/FileServices.h"

#include "description/PictureFrameDescription.h"
#include "figure/PictureFrame.h"
#include "foundation/Clock.h"
#include "foundation/Util.h"
#include "image/Image.h"
#include "image/JPEG.h"
#include "library/PictureFrameLibrary.h"
#include "scene/PictureFrameSelection.h"
#include "scene/Schedulers.h"
#include "scene/Stage.h"
#include "tests/scene/SelectionTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/ScratchTest.h"

#include <gtest/gtest.h>

#include "foundation/GL.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace kw::wv {
namespace {

using Log = std::vector<std::string>;

// Its waits pass on the test clock, at once.
class RecordingSurface : public FrameSurface {
public:
    explicit RecordingSurface(Log& log, uint32_t period = 0) : _log(log), _period(period) {}
    void handleInput() override { _log.push_back("input"); }
    void beginFrame() override { _log.push_back("begin"); }
    SurfaceSize getSize() const override { return {64, 64}; }
    void presentFrame() override { _log.push_back("present"); }
    uint32_t getFramePeriod() const override { return _period; }
    void waitForInput(uint32_t microseconds) override {
        _log.push_back("wait " + std::to_string(microseconds));
        Clock::advanceTestTime((microseconds + 999) / 1000);
    }

private:
    Log& _log;
    uint32_t _period;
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
    FrameLoopTest() : ScratchTest("frameloop"), _gl(64, 64) {}
    void SetUp() override {
        ScratchTest::SetUp();
        ASSERT_TRUE(_gl.isReady());
        Image banner(256, 256);
        std::memset(banner.getPixels(), 200, static_cast<size_t>(256) * 256 * 3);
        ASSERT_TRUE(JPEG::save(banner, path("helpBanner.jpg").c_str(), 90));
        Clock::setTestTime(5000);
    }
    void TearDown() override {
        Clock::clearTestTime();
        ScratchTest::TearDown();
    }
    // The library's folder the stages read in.
    String folder() const { return String(getFolder().c_str()); }
    kw::test::OffscreenGL _gl;
};

TEST_F(FrameLoopTest, TheOrderOfAFrame) {
    testing::TestLibrary frames({50});
    Stage stage(1.0f, screensaverCamera, folder(), SkinningPasses::fastest());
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

TEST_F(FrameLoopTest, AFrameTooSoonForTheDisplayWaitsForItsTimeAndRunsTheInputMeanwhile) {
    testing::TestLibrary frames({50});
    Stage stage(1.0f, screensaverCamera, folder(), SkinningPasses::fastest());
    Log log;
    RecordingSurface surface(log, 20000);
    RecordingSchedule schedule(log);
    FrameLoop loop(stage, surface, frames.library, &schedule, false);
    loop.runFrame();
    Clock::advanceTestTime(5);
    loop.runFrame();
    loop.runFrame();
    Clock::advanceTestTime(25);
    loop.runFrame();
    const Log expected = {"advance 5000", "input", "fade", "begin", "present",
                          "wait 15000",   "input",
                          "advance 5020", "input", "fade", "begin", "present",
                          "advance 5045", "input", "fade", "begin", "present"};
    EXPECT_EQ(expected, log);
}

// Two monitors' loops on one thread, each frame taking 5 ms to draw on a display of 60 frames a second: run side
// by side, each keeps the display's rate, where waiting in turn for each loop's own time would make both late.
TEST_F(FrameLoopTest, LoopsSideBySideEachKeepTheirOwnPace) {
    class CostlySurface : public FrameSurface {
    public:
        void handleInput() override {}
        void beginFrame() override {}
        SurfaceSize getSize() const override { return {64, 64}; }
        void presentFrame() override {
            ++frames;
            Clock::advanceTestTime(5);
        }
        uint32_t getFramePeriod() const override { return 16667; }
        void waitForInput(uint32_t microseconds) override { Clock::advanceTestTime((microseconds + 999) / 1000); }
        int frames = 0;
    };
    testing::TestLibrary frames({50});
    Stage first(1.0f, screensaverCamera, folder(), SkinningPasses::fastest());
    Stage second(1.0f, screensaverCamera, folder(), SkinningPasses::fastest());
    CostlySurface a, b;
    FrameLoop loopA(first, a, frames.library, nullptr, false), loopB(second, b, frames.library, nullptr, false);
    FrameLoop* loops[] = {&loopA, &loopB};
    const uint32_t start = Clock::getTickCount();
    while (Clock::getTickCount() - start < 10000) runFrames(loops, 2);
    EXPECT_NEAR(600, a.frames, 6);
    EXPECT_NEAR(600, b.frames, 6);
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
        Stage stage(1.0f, screensaverCamera, folder(), SkinningPasses::fastest());
        ASSERT_TRUE(stage.loadHelpBanner("helpBanner.jpg"));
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
    Stage stage(1.0f, screensaverCamera, folder(), SkinningPasses::fastest());
    ASSERT_TRUE(stage.loadHelpBanner("helpBanner.jpg"));
    Log log;
    RecordingSurface surface(log);
    FrameLoop loop(stage, surface, frames.library, nullptr, true);
    loop.runFrame();
    const float first = stage.getBanner().getScroll();
    Clock::advanceTestTime(60000);
    loop.runFrame();
    EXPECT_FLOAT_EQ(first - 0.1f * 0.5f, stage.getBanner().getScroll());
}

// A surface whose size the test changes between frames, as a window is resized; before each frame is shown it
// draws a disc facing the eye at the point the camera looks at, through the matrices the scene left loaded.
class ResizedSurface : public FrameSurface {
public:
    void handleInput() override {}
    void beginFrame() override {}
    SurfaceSize getSize() const override { return size; }
    void presentFrame() override {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glColor3f(1.0f, 1.0f, 1.0f);
        glBegin(GL_TRIANGLE_FAN);
        glVertex3f(0.0f, screensaverCamera.targetHeight, 0.0f);
        for (int i = 0; i <= 64; ++i) {
            const float a = static_cast<float>(i) * 6.2831853f / 64.0f;
            glVertex3f(Radius * std::cos(a), screensaverCamera.targetHeight + Radius * std::sin(a), 0.0f);
        }
        glEnd();
    }

    static constexpr float Radius = 0.25f;
    SurfaceSize size{0, 0};
};

// Where the lit pixels of a frame are: their bounding box, in pixels from the lower left corner.
struct Box {
    int left = 1 << 20, bottom = 1 << 20, right = -1, top = -1;
    float width() const { return static_cast<float>(right - left + 1); }
    float height() const { return static_cast<float>(top - bottom + 1); }
};

Box litBox(const kw::test::OffscreenGL& gl) {
    const std::vector<unsigned char> pixels = gl.readPixels();
    Box box;
    for (int y = 0; y < gl.getHeight(); ++y) {
        for (int x = 0; x < gl.getWidth(); ++x) {
            if (pixels[(static_cast<size_t>(y) * gl.getWidth() + x) * 4] < 128) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.bottom = std::min(box.bottom, y);
            box.top = std::max(box.top, y);
        }
    }
    return box;
}

// The stage made for 4:3 follows the surface through every size it gets: a round thing stays round, in the middle
// of the surface, as large a share of the surface's height where the surface is as wide as 4:3 or wider, and of
// its width where it is narrower (so that the figure's spread arms are not cut).
TEST(FrameLoopReshape, ARoundThingStaysRoundAtEveryAspect) {
    kw::test::OffscreenGL gl(400, 400);
    ASSERT_TRUE(gl.isReady());
    testing::TestLibrary frames({50});
    // Nothing is loaded without a schedule: the stage reads no file.
    Stage stage(4.0f / 3.0f, screensaverCamera, String(), SkinningPasses::fastest());
    ResizedSurface surface;
    FrameLoop loop(stage, surface, frames.library, nullptr, false);
    struct Case {
        const char* name;
        SurfaceSize size;
    } cases[] = {{"4:3", {320, 240}}, {"16:9", {384, 216}}, {"5:2", {400, 160}}, {"1:2", {160, 320}},
                 {"4:3 again", {320, 240}}};
    float share = 0.0f;
    for (const Case& c : cases) {
        surface.size = c.size;
        loop.runFrame();
        const Box disc = litBox(gl);
        ASSERT_GE(disc.right, 0) << c.name << ": the disc is drawn";
        EXPECT_NEAR(1.0f, disc.width() / disc.height(), 0.04f) << c.name << ": " << disc.width() << " x "
                                                                 << disc.height();
        EXPECT_NEAR(c.size.width / 2.0f, (disc.left + disc.right + 1) / 2.0f, 1.5f) << c.name;
        EXPECT_NEAR(c.size.height / 2.0f, (disc.bottom + disc.top + 1) / 2.0f, 1.5f) << c.name;
        const bool narrow = c.size.width * 3 < c.size.height * 4;
        const float across = narrow ? disc.width() / c.size.width * 4.0f / 3.0f : disc.height() / c.size.height;
        if (share == 0.0f) share = across;
        EXPECT_NEAR(share, across, 0.02f) << c.name;
        Clock::advanceTestTime(40);
    }
}

#ifdef ZT_STARTER_LIBRARY
// A display of 60 frames a second whose waits pass on the test clock; it counts the frames shown.
class PacedSurface : public FrameSurface {
public:
    void handleInput() override {}
    void beginFrame() override {}
    SurfaceSize getSize() const override { return {160, 120}; }
    void presentFrame() override { ++frames; }
    uint32_t getFramePeriod() const override { return 16667; }
    void waitForInput(uint32_t microseconds) override { Clock::advanceTestTime((microseconds + 999) / 1000); }

    int frames = 0;
};

// The test clock, given back at the end.
struct OnTestClock {
    OnTestClock() { Clock::setTestTime(100000); }
    ~OnTestClock() { Clock::clearTestTime(); }
};

struct Counted {
    long allocations = 0;
    int passes = 0;
    int frames = 0;
};

// Passes of the loop as the screensaver runs it (its scheduler, the banner, pacing to 60 frames a second), the
// allocations counted where no clip or picture frame change is near (those load).
Counted runScreensaverPasses(Library& library, int passes) {
    Counted counted;
    Stage stage(160.0f / 120.0f, screensaverCamera, library.workingDirectory, SkinningPasses::fastest());
    stage.loadHelpBanner("helpBanner.jpg");
    PictureFrameSelector selector(library, stage, false);
    ScreensaverScheduler scheduler(selector);
    PacedSurface surface;
    FrameLoop loop(stage, surface, library, &scheduler, true);
    for (int pass = 0; pass < passes; ++pass) {
        const int current = library.currentIndex;
        const PictureFrameDescription* shown =
            current >= 0 && current < library.instanceList.getCount() ? library.instanceList[current] : nullptr;
        const PictureFrame* figure = shown ? shown->getPictureFrame() : nullptr;
        const bool steady = pass > 60 && figure && Clock::getSeconds() + 0.05f < figure->getNextChangeTime();
        kw::test::AllocationCounter counter;
        loop.runFrame();
        if (steady && library.currentIndex == current) {
            counted.allocations += counter.getCount();
            ++counted.passes;
        }
        Clock::advanceTestTime(4);
    }
    counted.frames = surface.frames;
    return counted;
}

// The starter library loaded, in a context of 160 × 120 pixels, on the test clock.
class OnStarterLibrary : public ::testing::Test {
protected:
    OnStarterLibrary() : gl(160, 120) {}
    void SetUp() override {
        ASSERT_TRUE(gl.isReady());
        library.workingDirectory = String(ZT_STARTER_LIBRARY);
        kw::wv::FileServices files;
        ASSERT_TRUE(loadPictureFrames(library, files));
        ASSERT_GT(library.instanceList.getCount(), 1);
    }
    void TearDown() override { releasePictureFrames(library); }

    kw::test::OffscreenGL gl;
    OnTestClock clock;
    Library library;
};

class FrameLoopAllocation : public OnStarterLibrary {};
class StageSkinning : public OnStarterLibrary {};

// The whole loop on the starter library touches the heap only where a clip or a picture frame changes.
TEST_F(FrameLoopAllocation, FramesBetweenChangesAllocateNothing) {
    library.showHelp = true;
    const Counted counted = runScreensaverPasses(library, 6000);
    EXPECT_EQ(0, counted.allocations);
    EXPECT_GT(counted.passes, 3000);
    EXPECT_GT(counted.frames, 1000);
}

// The frames of each starter picture frame at a few times of its dance, drawn through a stage whose figures' frame
// passes run in the given copy; the random choices of clips start from the same seed.
std::vector<std::vector<unsigned char>> starterFrames(kw::test::OffscreenGL& gl, Library& library,
                                                      SkinningPasses passes) {
    std::vector<std::vector<unsigned char>> frames;
    Stage stage(160.0f / 120.0f, screensaverCamera, library.workingDirectory, passes);
    stage.reshape(160, 120);
    for (int i = 0; i < library.instanceList.getCount(); ++i) {
        Util::seedRandom(11);
        stage.resetScene();
        EXPECT_TRUE(stage.addFigure(library.instanceList[i]));
        for (int k = 0; k < 12; ++k) {
            stage.draw(100.0f + 0.25f * k, 255, false);
            if (k % 4 == 3) frames.push_back(gl.readPixels());
        }
    }
    return frames;
}

// Whichever copy of the frame passes the entry point chose for the machine, the screen shows the same dance.
TEST_F(StageSkinning, BothCopiesOfTheFramePassesDrawTheSameFrames) {
    const auto plain = starterFrames(gl, library, SkinningPasses::sse2());
    const auto fastest = starterFrames(gl, library, SkinningPasses::fastest());
    ASSERT_EQ(plain.size(), fastest.size());
    for (size_t f = 0; f < plain.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        int lit = 0;
        int largest = 0;
        for (size_t i = 0; i < plain[f].size(); ++i) {
            largest = std::max(largest, std::abs(plain[f][i] - fastest[f][i]));
            lit += i % 4 == 0 && plain[f][i] + plain[f][i + 1] + plain[f][i + 2] > 30 ? 1 : 0;
        }
        EXPECT_GT(lit, 500) << "the figure is drawn";
        EXPECT_LE(largest, 1) << "a channel differs by more than rounding";
        if (f % 3 != 0) {
            EXPECT_NE(plain[f], plain[f - 1]) << "the figure dances between the frames compared";
        }
    }
}
#endif

} // namespace
} // namespace kw::wv
