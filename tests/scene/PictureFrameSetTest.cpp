/*
 * Tests a PictureFrameSet that holds no figure, and the scrolling of the HelpBanner. One scene is
 * offered a description whose files do not exist; another is rendered empty into a small
 * off-screen GL surface and judged by a pixel read back and by its matrices. The banner is drawn
 * with a fixed time step until its position starts over.
 */
#include "scene/PictureFrameSet.h"

#include "description/PictureFrameDescription.h"
#include "foundation/GL.h"
#include "scene/HelpBanner.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kw::wv {
namespace {

TEST(PictureFrameSet, FigureThatFailsToLoadIsLoggedAndLeftOut) {
    kw::test::LogCapture log;
    PictureFrameDescription missing;
    missing.setName(String("ghost"));
    missing.setSkeletonFile(String("no-such.skel"));
    missing.setMeshFile(String("no-such.mesh"));
    PictureFrameSet scene(4.0f / 3.0f, SkinningPasses::sse2(), String("no-such-library"));
    EXPECT_FALSE(scene.add(&missing));
    EXPECT_EQ(0, scene.getCount());
    // After a failed add the description must not point to a figure that the set does not hold.
    EXPECT_EQ(nullptr, missing.getPictureFrame());
    EXPECT_TRUE(log.contains("PictureFrameSet::add() failed \"Couldn't load skeleton\"\n")) << log.text();
}

TEST(PictureFrameSet, EmptySceneClearsToBlackThroughTheCamera) {
    kw::test::OffscreenGL gl(32, 24);
    ASSERT_TRUE(gl.isReady());
    // The surface is made red first: if render() did not clear it, the pixel read below would
    // still have a red part and the sum would not be 0.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    PictureFrameSet scene(32.0f / 24.0f, SkinningPasses::sse2(), String("no-such-library"));
    scene.setCamera(configurationCamera);
    scene.update(1.0f, 255);
    scene.render();
    kw::test::OffscreenGL::Pixel p = gl.readPixel(16, 12);
    EXPECT_EQ(0, p.r + p.g + p.b);

    // The eye sits at the camera's distance on +z, at its height, looking along −z.
    Matrix4f expected;
    expected.setLookAt(Vector3f(0.0f, 0.8f, 1.75f), Vector3f(0.0f, 0.8f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(expected[i], scene.getView()[i]) << i;
    // An 18° field of view: the projection's y scale is 1 / tan(9°).
    EXPECT_NEAR(1.0f / std::tan(0.31415927f / 2), scene.getProjection().get(1, 1), 1e-4);
    // The x scale is the y scale divided by width over height, about 6.314 / 1.333 = 4.735, which
    // keeps shapes undistorted on a surface that is not square.
    EXPECT_NEAR(scene.getProjection().get(1, 1) / (32.0f / 24.0f), scene.getProjection().get(0, 0), 1e-4);
}

TEST(HelpBanner, ScrollsLeftAtHalfAUnitASecondAndStartsOverPastTwelve) {
    kw::test::OffscreenGL gl(8, 8);
    ASSERT_TRUE(gl.isReady());
    HelpBanner banner;
    EXPECT_FLOAT_EQ(3.0f, banner.getScroll());
    banner.draw(0, 0.5f);
    EXPECT_FLOAT_EQ(2.75f, banner.getScroll());
    int frames = 1;
    // The restart puts the position above 3.0 again, which ends the loop; the limit of 1000 keeps
    // a banner that never restarts from hanging the test. Steps of 0.25 are exact in binary, so
    // the count cannot drift.
    while (banner.getScroll() < 3.0f && frames < 1000) {
        banner.draw(0, 0.5f);
        ++frames;
    }
    // From 3.0 past −12.0 (not at it) at 0.25 a frame, then the restart at 4.0.
    EXPECT_EQ(61, frames);
    EXPECT_FLOAT_EQ(4.0f, banner.getScroll());
}

} // namespace
} // namespace kw::wv
