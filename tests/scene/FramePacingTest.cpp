// The pacing rule of the frame loop: frame start times and a refresh period in, the wait before the frame out.
#include "scene/FramePacing.h"

#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <vector>

namespace kw::wv {
namespace {

// Tables of cases drive the pacing code, with times in microseconds. Only the pacing rule keeps
// state from call to call, so the order of its rows matters. The display period and the extension
// check depend on their arguments alone, while the swap interval is read from the process's
// environment.
const uint32_t Hz60 = 16667;

// A wait other than 0 means the frame has not begun; a row after it asks again for the same frame.
struct Ready {
    uint32_t now;  // when the frame is ready (or, after a wait, ready again)
    uint32_t wait; // what the rule answers
};

TEST(FramePacing, WaitsOutTheRestOfTheRefreshPeriodOnlyWhenFramesComeTooFast) {
    // The clock passes 0 within this case: nearWrap + 16667 comes out as 6666, yet 11667 must
    // still remain at nearWrap + 5000.
    const uint32_t nearWrap = 0xffffffffu - 10000;
    struct Case {
        const char* what;
        uint32_t period;
        std::vector<Ready> frames;
    } cases[] = {
        {"frames on time (the driver paces the swaps)", Hz60, {{0, 0}, {16667, 0}, {33340, 0}, {50001, 0}}},
        {"frames too fast wait for their refresh, and a wake-up a little late keeps the cadence",
         Hz60,
         {{0, 0}, {5000, 11667}, {16900, 0}, {21000, 12334}, {33334, 0}, {34000, 16001}, {50001, 0}}},
        {"a frame a little early is on time: a display faster than it reports paces itself",
         16949,
         {{0, 0}, {16683, 0}, {33366, 0}, {50049, 0}}},
        {"a long pause is followed by frames at the refresh rate, not a burst of catch-up frames",
         Hz60,
         {{0, 0}, {16667, 0}, {30016667, 0}, {30020000, 13334}, {30033334, 0}, {30036000, 14001}}},
        {"a slow frame starts the cadence again from its own time",
         Hz60,
         {{0, 0}, {25000, 0}, {30000, 11667}, {41667, 0}}},
        {"a clock that wraps",
         Hz60,
         {{nearWrap, 0}, {nearWrap + 5000, 11667}, {nearWrap + 16667, 0}, {nearWrap + 20000, 13334},
          {nearWrap + 33334, 0}}},
        {"a clock that went back begins the frame at once", Hz60, {{100000, 0}, {50000, 0}, {55000, 11667}}},
        {"no period: frames as fast as they come", 0, {{0, 0}, {10, 0}, {20, 0}}},
    };
    for (const Case& c : cases) {
        FramePacing pacing;
        // After a frame at 0 the next is due at 16667, so 5000 waits 11667. Waking at 16900 keeps
        // the cadence: 21000 waits 12334, until 33334. A frame as late as 25000 restarts it,
        // making the next due at 41667.
        for (const Ready& frame : c.frames) {
            EXPECT_EQ(frame.wait, pacing.waitBeforeFrame(frame.now, c.period)) << c.what << ", at " << frame.now;
        }
    }
}

TEST(FramePacing, ThePeriodFollowsTheDisplayAndAPreviewShowsThirtyFramesASecondAtMost) {
    struct Case {
        int refreshRate;
        int width;
        uint32_t period;
    } cases[] = {
        {60, 1024, 16667}, {75, 1280, 13333}, {144, 2560, 6944}, {0, 1024, 16667}, {1, 1024, 16667},
        {60, 200, 33333},  {60, 257, 33333},  {24, 200, 41667},  {0, 152, 33333},
    };
    // Periods are 1000000 / rate, rounded to nearest, with rates 0 and 1 taken as 60 Hz. Small
    // widths raise 16667 to 33333, but 24 Hz keeps its longer 41667.
    for (const Case& c : cases) {
        EXPECT_EQ(c.period, framePeriod(c.refreshRate, c.width)) << c.refreshRate << " Hz, " << c.width << " px";
    }
}

// Both windows ask for the swap interval through these two; the extension names are whole names in the list.
TEST(SwapInterval, OneFramePerRefreshUnlessTheSettingSaysOtherwiseAndOnlyWholeExtensionNamesCount) {
    // Cleared first, so that a value inherited from outside cannot decide the default.
    kw::test::Environment::unset("ZINTARO_SWAP_INTERVAL");
    EXPECT_EQ(1, requestedSwapInterval());
    kw::test::Environment::set("ZINTARO_SWAP_INTERVAL", "0");
    EXPECT_EQ(0, requestedSwapInterval());
    kw::test::Environment::set("ZINTARO_SWAP_INTERVAL", "2");
    EXPECT_EQ(2, requestedSwapInterval());
    kw::test::Environment::unset("ZINTARO_SWAP_INTERVAL");

    const struct {
        const char* extensions;
        bool named;
    } cases[] = {
        {"WGL_EXT_swap_control", true},
        {"GL_ARB_multitexture WGL_EXT_swap_control GL_EXT_bgra", true},
        {"GL_EXT_bgra WGL_EXT_swap_control", true},
        {"GL_EXT_bgra WGL_EXT_swap_control ", true},
        {"WGL_EXT_swap_control_tear", false},
        {"XWGL_EXT_swap_control", false},
        {"WGL_EXT_swap_control_tear WGL_EXT_swap_control", true},
        {"", false},
        {nullptr, false},
    };
    // A plain substring search would accept the _tear and XWGL names. The row with both names
    // needs the search to go on after such a partial hit.
    for (const auto& c : cases) {
        EXPECT_EQ(c.named, hasGLExtension(c.extensions, "WGL_EXT_swap_control"))
            << (c.extensions != nullptr ? c.extensions : "(none)");
    }
}

} // namespace
} // namespace kw::wv
