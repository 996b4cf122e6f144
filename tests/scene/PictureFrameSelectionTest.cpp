/*
 * Checks how PictureFrameSelector turns an index or a Random request into the library's current
 * picture frame, and what it then asks of the stage and of a dialog's view. Each test builds a
 * TestLibrary from a list of frequencies, places the current frame where the case needs it, and
 * reads the outcome from the library and from the calls that RecordingStage or RecordingView kept.
 * The arithmetic (normalise, weightTotal, choose) is tested with given numbers; the tests that
 * really draw seed the generator first, so their sequences repeat from run to run.
 */
#include "scene/PictureFrameSelection.h"

#include "description/TextureDescription.h"
#include "foundation/Util.h"
#include "tests/scene/SelectionTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace kw::wv {
namespace {

using testing::RecordingStage;
using testing::TestLibrary;

TEST(PictureFrameSelection, IndicesWrapIntoTheList) {
    struct Case {
        int index, count, expected;
    } cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 0}, {-1, 3, 2}, {7, 3, 1}, {-7, 3, 2}, {-3, 3, 0},
                 {INT_MIN, 3, 1}, {INT_MAX, 2, 1}, {5, 1, 0}};
    // A C++ remainder takes the sign of the index: -7 % 3 is -1, and one count more gives 2;
    // INT_MIN % 3 is -2 and gives 1. The extremes are here because a wrap that negated the index
    // first would overflow at INT_MIN.
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, PictureFrameSelector::normalise(c.index, c.count)) << c.index << " of " << c.count;
    }
}

TEST(PictureFrameSelection, SelectingByIndexShowsThatFrameAndMakesItCurrent) {
    TestLibrary frames({50, 50, 50});
    RecordingStage stage;
    PictureFrameSelector selector(frames.library, stage, false);
    // Each case lands on another frame than the one before it (0, then 2, then 1), so each is a
    // real change and three resets are due at the end.
    struct Case {
        int index, expected;
    } cases[] = {{3, 0}, {-1, 2}, {1, 1}};
    for (const Case& c : cases) {
        selector.select(c.index);
        EXPECT_EQ(c.expected, frames.library.currentIndex) << c.index;
        EXPECT_EQ(frames.library.instanceList[c.expected], frames.library.currentInstance);
        ASSERT_FALSE(stage.shown.empty());
        EXPECT_EQ(frames.library.instanceList[c.expected], stage.shown.back());
    }
    // Every selection starts a fresh scene before the figure is added.
    EXPECT_EQ(3, stage.resets);
}

TEST(PictureFrameSelection, PreviewFlagFollowsTheSelectorsPurpose) {
    for (bool preview : {true, false}) {
        TestLibrary frames({50});
        // The flag starts out opposite to the expected value, so the test passes only if select()
        // writes it, in both directions.
        frames.library.instanceList[0]->setPreview(!preview);
        RecordingStage stage;
        PictureFrameSelector(frames.library, stage, preview).select(0);
        EXPECT_EQ(preview, frames.library.instanceList[0]->isPreview());
    }
}

TEST(PictureFrameSelection, TwoFramesAlwaysAlternate) {
    TestLibrary frames({0, 100});
    RecordingStage stage;
    PictureFrameSelector selector(frames.library, stage, false);
    // The current frame is left out of the draw, so with two frames the other one is the only
    // candidate, even with frequency 0. Starting at index 0, odd selections must give 1 and even
    // ones 0, whatever the generator returns.
    Util::seedRandom(12345);
    selector.select(0);
    for (int i = 1; i <= 50; ++i) {
        selector.select(PictureFrameSelector::Random);
        ASSERT_EQ(i % 2, frames.library.currentIndex) << "selection " << i;
    }
}

TEST(PictureFrameSelection, WeightsAreTwentyPlusFrequencyAndTheFrameAfterTheCurrentLosesOneUnit) {
    // The current frame first, then frequencies 0 and 100: weights 19 (20 less the unit) and 120.
    TestLibrary frames({50, 0, 100});
    frames.library.currentIndex = 0;
    EXPECT_EQ(139, PictureFrameSelector::weightTotal(frames.library));
    struct Case {
        int r, expected;
    } cases[] = {{0, 1}, {18, 1}, {19, 2}, {138, 2}};
    // r is used up against the weights in list order, passing over the current frame: 0 to 18
    // belong to index 1 and 19 to 138 to index 2. The cases are the two edges of each share.
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, PictureFrameSelector::choose(frames.library, c.r)) << "r = " << c.r;
    }
    // The current frame last: nothing follows it, so the weights are the full 20 and 120.
    TestLibrary after({0, 100, 50});
    after.library.currentIndex = 2;
    EXPECT_EQ(139, PictureFrameSelector::weightTotal(after.library));
    // The total is the same 139 with the current frame at the end. Here the first share keeps all
    // its 20 units, so r = 19 still gives index 0 and r = 20 is the first to give index 1.
    struct Case afterCases[] = {{0, 0}, {19, 0}, {20, 1}, {138, 1}};
    for (const Case& c : afterCases) {
        EXPECT_EQ(c.expected, PictureFrameSelector::choose(after.library, c.r)) << "r = " << c.r;
    }
}

TEST(PictureFrameSelection, RandomChoicesFollowTheWeights) {
    TestLibrary frames({50, 0, 100});
    RecordingStage stage;
    PictureFrameSelector selector(frames.library, stage, false);
    Util::seedRandom(7);
    int picked[3] = {};
    const int draws = 13900;
    for (int i = 0; i < draws; ++i) {
        // Index and instance go back to frame 0 before each draw. Otherwise the next draw would
        // leave out the frame just picked and use other weights, and the counts could not be
        // compared with 19 and 120 in 139.
        frames.library.currentIndex = 0;
        frames.library.currentInstance = frames.library.instanceList[0];
        selector.select(PictureFrameSelector::Random);
        ++picked[frames.library.currentIndex];
    }
    EXPECT_EQ(0, picked[0]);
    // 13900 draws make about 1900 and 12000 picks. The standard deviation of each share is about
    // 0.003, so 0.015 is some five times the expected scatter.
    EXPECT_NEAR(19.0 / 139.0, double(picked[1]) / draws, 0.015);
    EXPECT_NEAR(120.0 / 139.0, double(picked[2]) / draws, 0.015);
}

TEST(PictureFrameSelection, EmptyOrSingleLibraryLeavesTheSceneAlone) {
    {
        // With no frames there is nothing to draw from, so the request must end before it touches
        // the stage or the current instance.
        TestLibrary none({});
        RecordingStage stage;
        PictureFrameSelector(none.library, stage, false).select(PictureFrameSelector::Random);
        EXPECT_EQ(0, stage.resets);
        EXPECT_EQ(nullptr, none.library.currentInstance);
    }
    TestLibrary one({50});
    RecordingStage stage;
    PictureFrameSelector selector(one.library, stage, false);
    selector.select(PictureFrameSelector::Random);
    EXPECT_EQ(one.library.instanceList[0], one.library.currentInstance);
    selector.select(PictureFrameSelector::Random);
    selector.select(0);
    EXPECT_EQ(1, stage.resets); // the one frame is loaded once and kept
}

// Writes each call with its arguments into one string, so a single comparison checks which calls
// came, with what and in which order.
class RecordingView : public SelectionView {
public:
    void storeDescription(PictureFrameDescription* current) override { calls += "store " + name(current) + ";"; }
    void showCounter(int index, int count) override {
        calls += "counter " + std::to_string(index) + " of " + std::to_string(count) + ";";
    }
    void showInstance(PictureFrameDescription* instance) override { calls += "show " + name(instance) + ";"; }
    void selectPicture(TextureDescription* texture) override {
        calls += std::string("picture ") + texture->getName().getText() + ";";
    }
    void updateControls() override { calls += "update;"; }
    // d must not be null: storeDescription and showInstance both pass their argument straight
    // here.
    static std::string name(PictureFrameDescription* d) { return d->getName().getText(); }

    std::string calls;
};

TEST(PictureFrameSelection, DialogSeesTheChangeInOrderAndAMissingPictureIsLogged) {
    TestLibrary frames({50, 50});
    TextureDescription picture;
    picture.setName(String("tex0002"));
    frames.library.textureList.append(&picture);
    // frame1 names a texture that is in the library's list, frame0 one that is not, so the two
    // selections below take the found and the missing path.
    frames.library.instanceList[1]->appendMaterialTexture(String("face"), String("tex0002"));
    frames.library.instanceList[0]->appendMaterialTexture(String("face"), String("tex0404"));
    RecordingStage stage;
    RecordingView view;
    PictureFrameSelector selector(frames.library, stage, true, &view);
    kw::test::LogCapture log;

    selector.select(1);
    // No frame was current before, so nothing is stored. The counter shown is one more than the
    // index.
    EXPECT_EQ("counter 2 of 2;show frame1;picture tex0002;update;", view.calls);
    view.calls.clear();
    selector.select(0);
    // The old frame is stored before anything of the new one is shown. The missing texture only
    // drops the picture call; the controls are still updated and the frame still becomes current.
    EXPECT_EQ("store frame1;counter 1 of 2;show frame0;update;", view.calls);
    EXPECT_EQ("Couldn't find picture named \"tex0404\"\n", log.text());
    EXPECT_EQ(0, frames.library.currentIndex);

    TestLibrary none({});
    RecordingView emptyView;
    PictureFrameSelector(none.library, stage, true, &emptyView).select(0);
    EXPECT_EQ("counter 0 of 0;", emptyView.calls);
}

} // namespace
} // namespace kw::wv
