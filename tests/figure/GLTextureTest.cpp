/*
 * Draws and queries GLTexture in a real offscreen GL context: where image rows land on a quad,
 * which filter and wrap state a single image or a chain gets, and whether the GL object goes away
 * with its owner. Every test creates its OffscreenGL first and stops if it is not ready, because
 * the GL calls after it need a current context. The context is declared ahead of the texture, so
 * the texture is destroyed while the context still exists. The query helpers read whatever is
 * bound to GL_TEXTURE_2D, so a test binds its texture before calling them.
 */
#include "figure/GLTexture.h"

#include "foundation/GL.h"
#include "image/Image.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>


using kw::test::OffscreenGL;
using kw::wv::GLTexture;
using kw::wv::Image;

namespace {

void setPixel(Image& image, int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    // Four bytes per pixel and no padding between rows: in a 2 pixel wide image, (1, 1) starts at
    // byte (1 * 2 + 1) * 4 = 12.
    unsigned char* p = image.getPixels() + (y * image.getWidth() + x) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
}

GLint textureParameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint levelWidth(int level) {
    // GL does not report -1 as a width, so a query that writes nothing cannot pass for the 0 of an
    // undefined level.
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    return width;
}

void expectColour(const OffscreenGL::Pixel& p, int r, int g, int b, const char* where) {
    EXPECT_EQ(p.r, r) << where;
    EXPECT_EQ(p.g, g) << where;
    EXPECT_EQ(p.b, b) << where;
}

} // namespace

TEST(GLTexture, DrawnWithTOneAtTheTopShowsTheImageUpright) {
    OffscreenGL gl(32, 32);
    ASSERT_TRUE(gl.isReady());
    Image image(2, 2); // image rows go top down
    setPixel(image, 0, 0, 255, 0, 0);     // top left: red
    setPixel(image, 1, 0, 0, 255, 0);     // top right: green
    setPixel(image, 0, 1, 0, 0, 255);     // bottom left: blue
    setPixel(image, 1, 1, 255, 255, 255); // bottom right: white
    GLTexture texture(image, "corners");
    EXPECT_EQ(texture.getName(), "corners");
    EXPECT_NE(texture.getId(), 0u);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    // No bind comes before this, so the test relies on the constructor leaving its texture bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST); // crisp corners to compare
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);

    // readPixel counts y from the bottom: y = 30 of 32 is near the top edge, where t is about 0.95
    // and nearest sampling picks the upper of the two rows.
    expectColour(gl.readPixel(1, 30), 255, 0, 0, "top left");
    expectColour(gl.readPixel(30, 30), 0, 255, 0, "top right");
    expectColour(gl.readPixel(1, 1), 0, 0, 255, "bottom left");
    expectColour(gl.readPixel(30, 1), 255, 255, 255, "bottom right");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLTexture, OneLevelMinifiesNearestAndClamps) {
    OffscreenGL gl(4, 4);
    ASSERT_TRUE(gl.isReady());
    Image image(8, 4);
    GLTexture texture(image, "single");
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_T), GL_CLAMP);
    EXPECT_EQ(levelWidth(0), 8);
    // An undefined level has width 0, which shows that nothing was uploaded past level 0.
    EXPECT_EQ(levelWidth(1), 0);
}

TEST(GLTexture, AChainOfThreeImagesBecomesThreeMipmapLevels) {
    OffscreenGL gl(4, 4);
    ASSERT_TRUE(gl.isReady());
    Image image(4, 4);
    // The sizes halve from 4 to 2 to 1, as GL requires of a complete mipmap set.
    image.setNext(new Image(2, 2));
    image.getNext()->setNext(new Image(1, 1));
    GLTexture texture(image, "levels");
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(levelWidth(0), 4);
    EXPECT_EQ(levelWidth(1), 2);
    EXPECT_EQ(levelWidth(2), 1);
    EXPECT_EQ(levelWidth(3), 0);
}

TEST(GLTexture, DestructionDeletesTheTextureObject) {
    OffscreenGL gl(4, 4);
    ASSERT_TRUE(gl.isReady());
    GLuint id = 0;
    {
        Image image(2, 2);
        GLTexture texture(image, "gone");
        // Copied out of the block, because the object that could report the id is gone by the
        // second check.
        id = texture.getId();
        EXPECT_EQ(glIsTexture(id), GL_TRUE);
    }
    EXPECT_EQ(glIsTexture(id), GL_FALSE);
}
