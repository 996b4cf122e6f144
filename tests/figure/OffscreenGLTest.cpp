#include "tests/support/OffscreenGL.h"

#include "foundation/GL.h"

#include <gtest/gtest.h>

using kw::test::OffscreenGL;

// Other folders' drawing tests rely on the fixture's orientation: y = 0 is the bottom row.
TEST(OffscreenGL, ReadsBackWhatWasDrawnBottomRowFirst) {
    OffscreenGL gl(16, 8);
    ASSERT_TRUE(gl.isReady());
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4ub(255, 0, 0, 255);
    glBegin(GL_QUADS); // the upper half, in the identity projection
    glVertex2f(-1.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();

    OffscreenGL::Pixel top = gl.readPixel(3, 7);
    OffscreenGL::Pixel bottom = gl.readPixel(3, 0);
    EXPECT_EQ(top.r, 255);
    EXPECT_EQ(top.b, 0);
    EXPECT_EQ(bottom.r, 0);
    EXPECT_EQ(bottom.b, 255);
    std::vector<unsigned char> all = gl.readPixels();
    ASSERT_EQ(all.size(), 16u * 8u * 4u);
    EXPECT_EQ(all[2], 255);                 // first pixel read is the bottom row's: blue
    EXPECT_EQ(all[(7 * 16) * 4 + 0], 255); // the top row's first pixel: red
}

TEST(OffscreenGL, ASecondContextAfterTheFirstWorks) {
    for (int i = 0; i < 2; ++i) {
        OffscreenGL gl(4, 4);
        ASSERT_TRUE(gl.isReady());
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(gl.readPixel(1, 1).g, 255);
        EXPECT_EQ(gl.readPixel(4, 0).g, 0); // outside
    }
}
