// The picture frame of a monitor beside the primary one: a picture frame no monitor shows where there is one, the
// weights of the screensaver among them, and a copy of its description on the monitor's own stage.
#include "scene/MonitorChooser.h"

#include "foundation/Util.h"
#include "scene/Schedulers.h"
#include "tests/scene/SelectionTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace kw::wv {
namespace {

TEST(MonitorChooserTest, TheWeightsLeaveOutWhatTheMonitorsShow) {
    testing::TestLibrary frames({0, 10, 30});
    const auto& list = frames.library.instanceList;
    struct Case {
        std::vector<int> shownByOthers;
        int current; // -1: none yet
        std::vector<int> weights;
    } cases[] = {
        {{}, -1, {20, 30, 50}},
        {{0}, -1, {0, 30, 50}},
        {{0}, 2, {0, 30, 0}},
        {{0, 1}, 2, {20, 30, 0}},  // every one is shown: any but its own
        {{0, 1, 2}, -1, {20, 30, 50}},
    };
    for (const Case& c : cases) {
        std::vector<const PictureFrameDescription*> shown;
        for (int i : c.shownByOthers) shown.push_back(list[i]);
        EXPECT_EQ(c.weights, MonitorChooser::weights(frames.library, shown, c.current >= 0 ? list[c.current] : nullptr))
            << ::testing::PrintToString(c.shownByOthers) << " current " << c.current;
    }
    testing::TestLibrary one({50});
    EXPECT_EQ(std::vector<int>{1}, MonitorChooser::weights(one.library, {one.library.instanceList[0]},
                                                           one.library.instanceList[0]))
        << "the only one of a library of one";
    const std::vector<int> w = {0, 30, 50};
    EXPECT_EQ(1, MonitorChooser::pick(w, 0));
    EXPECT_EQ(1, MonitorChooser::pick(w, 29));
    EXPECT_EQ(2, MonitorChooser::pick(w, 30));
    EXPECT_EQ(2, MonitorChooser::pick(w, 79));
}

// Two monitors beside a primary one that starts on frame0: through many switches of each no two monitors ever
// show the same picture frame, the two beside it each through a copy on its own stage, and every picture frame
// comes up beside the primary one.
TEST(MonitorChooserTest, MonitorsShowDifferentPictureFramesEachThroughItsOwnCopy) {
    testing::TestLibrary frames({50, 50, 50, 50});
    Library& library = frames.library;
    testing::RecordingStage middle, left, right;
    PictureFrameSelector primary(library, middle, false);
    library.currentIndex = 0;
    std::vector<const PictureFrameChooser*> monitors;
    MonitorChooser a(library, left, monitors), b(library, right, monitors);
    monitors = {&primary, &a, &b};
    primary.setMonitors(&monitors);
    primary.chooseFirst();
    Util::seedRandom(7);
    a.chooseFirst();
    b.chooseFirst();
    std::set<const PictureFrameDescription*> seen;
    for (int round = 0; round < 60; ++round) {
        PictureFrameChooser* next[] = {&a, &b, &primary};
        next[round % 3]->chooseNext();
        ASSERT_NE(a.getShown(), nullptr);
        ASSERT_NE(b.getShown(), nullptr);
        EXPECT_NE(a.getShown(), b.getShown()) << round;
        EXPECT_NE(a.getShown(), library.currentInstance) << round;
        EXPECT_NE(b.getShown(), library.currentInstance) << round;
        seen.insert(a.getShown());
        seen.insert(b.getShown());
        const PictureFrameDescription* onStage = left.shown.back();
        EXPECT_NE(onStage, a.getShown()) << "a copy, not the library's description";
        EXPECT_EQ(onStage->getName(), a.getShown()->getName());
    }
    EXPECT_EQ(4u, seen.size()) << "every picture frame comes up beside the primary one";
    EXPECT_EQ(left.resets, static_cast<int>(left.shown.size())) << "every choice starts a fresh scene";
}

// A library of one: the monitor shows the same picture frame as the primary one, through its own copy, and the
// screensaver's schedule never switches it.
TEST(MonitorChooserTest, ALibraryOfOneShowsItsPictureFrameOnEveryMonitor) {
    testing::TestLibrary frames({50});
    testing::RecordingStage stage;
    std::vector<const PictureFrameChooser*> monitors;
    MonitorChooser chooser(frames.library, stage, monitors);
    monitors = {&chooser};
    ScreensaverScheduler scheduler(chooser);
    scheduler.step(100.0f);
    ASSERT_EQ(1u, stage.shown.size());
    EXPECT_EQ(chooser.getShown(), frames.library.instanceList[0]);
    scheduler.step(5000.0f);
    EXPECT_EQ(1u, stage.shown.size());
}

} // namespace
} // namespace kw::wv
