// Drawing a deformable mesh into a real off-screen OpenGL context and reading the pixels back.
#include "figure/DeformableMesh.h"

#include "figure/Bone.h"
#include "foundation/GL.h"
#include "image/Image.h"
#include "figure/GLTexture.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

using kw::String;
using kw::Vector3f;
using kw::test::OffscreenGL;
using kw::wv::Bone;
using kw::wv::DeformableMesh;
using kw::wv::GLTexture;
using kw::wv::Image;

namespace {

const int Size = 64;

// A square from (-0.5, -0.5) to (0.5, 0.5) facing +z (the viewer, with identity matrices), skinned to one bone
// whose box holds it, so that it covers pixels 16 to 47 in both directions.
class DeformableMeshRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_gl.isReady());
        glClearColor(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        _root.addBox(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 1.0f, String());
        _root.updateTransforms();
        _root.computeBindInverse();
    }


    DeformableMesh* makeSquare(bool clockwise = false) {
        DeformableMesh* mesh = new DeformableMesh(&_root, 4);
        mesh->setName("panel");
        mesh->setRestPosition(0, Vector3f(-0.5f, -0.5f, 0));
        mesh->setRestPosition(1, Vector3f(0.5f, -0.5f, 0));
        mesh->setRestPosition(2, Vector3f(0.5f, 0.5f, 0));
        mesh->setRestPosition(3, Vector3f(-0.5f, 0.5f, 0));
        if (clockwise) {
            mesh->addTriangle(0, 2, 1);
            mesh->addTriangle(0, 3, 2);
        } else {
            mesh->addTriangle(0, 1, 2);
            mesh->addTriangle(0, 2, 3);
        }
        mesh->computeInfluences();
        mesh->normalizeWeights();
        return mesh;
    }

    static void addTexCoords(DeformableMesh* mesh) {
        mesh->addTexCoord(0, 0);
        mesh->addTexCoord(1, 0);
        mesh->addTexCoord(1, 1);
        mesh->addTexCoord(0, 1);
    }

    static void draw(DeformableMesh* mesh, int fadeAlpha = DeformableMesh::Opaque) {
        mesh->update(fadeAlpha);
        mesh->computeVertexColors(fadeAlpha);
        mesh->render();
    }

    void expectPixel(int x, int y, int r, int g, int b, const char* what) {
        OffscreenGL::Pixel p = _gl.readPixel(x, y);
        EXPECT_NEAR(r, p.r, 1) << what << " at " << x << ", " << y;
        EXPECT_NEAR(g, p.g, 1) << what << " at " << x << ", " << y;
        EXPECT_NEAR(b, p.b, 1) << what << " at " << x << ", " << y;
    }

    void expectBackgroundAround() {
        expectPixel(4, 4, 10, 20, 30, "background");
        expectPixel(60, 32, 10, 20, 30, "background");
        expectPixel(32, 50, 10, 20, 30, "background");
    }

    // The left half red, the right half blue, as the user's picture would be read (top row first).
    static Image* makeHalvesImage() {
        Image* image = new Image(256, 256);
        unsigned char* p = image->getPixels();
        for (int y = 0; y < 256; y++) {
            for (int x = 0; x < 256; x++, p += 4) {
                bool left = x < 128;
                p[0] = left ? 255 : 0;
                p[1] = 0;
                p[2] = left ? 0 : 255;
                p[3] = 255;
            }
        }
        return image;
    }

    OffscreenGL _gl{Size, Size};
    Bone _root;
};

} // namespace

TEST_F(DeformableMeshRenderTest, ARestPoseMeshDrawsWhereItIsWithItsLitColour) {
    DeformableMesh* mesh = makeSquare();
    const unsigned char colour[4] = {200, 100, 50, 255};
    mesh->setColor(colour);
    draw(mesh);
    expectPixel(32, 32, 200, 100, 50, "inside");
    expectPixel(17, 17, 200, 100, 50, "near the lower left corner");
    expectPixel(46, 46, 200, 100, 50, "near the upper right corner");
    expectBackgroundAround();
    delete mesh;
}

TEST_F(DeformableMeshRenderTest, TheFadeScalesTheColourTowardsBlack) {
    DeformableMesh* mesh = makeSquare();
    const unsigned char colour[4] = {200, 100, 50, 255};
    mesh->setColor(colour);
    draw(mesh, 0);
    expectPixel(32, 32, 0, 0, 0, "faded out");
    expectBackgroundAround();

    draw(mesh, 128);
    expectPixel(32, 32, 100, 50, 25, "half faded");
    delete mesh;
}

TEST_F(DeformableMeshRenderTest, BackFacesAreCulledAndTheStateStaysAsSet) {
    DeformableMesh* mesh = makeSquare(true);
    draw(mesh);
    expectPixel(32, 32, 10, 20, 30, "a square wound clockwise faces away");
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(GL_SRC_ALPHA, source);
    EXPECT_EQ(GL_ZERO, destination);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    delete mesh;
}

TEST_F(DeformableMeshRenderTest, ATexturedMeshShowsThePictureTintedByItsLitColour) {
    Image* image = makeHalvesImage();
    GLTexture* texture = new GLTexture(*image, "halves");
    delete image;
    DeformableMesh* mesh = makeSquare();
    addTexCoords(mesh);
    const unsigned char white[4] = {255, 255, 255, 255};
    mesh->setColor(white);
    mesh->setTexture(texture);
    draw(mesh);
    expectPixel(22, 32, 255, 0, 0, "left half of the picture");
    expectPixel(42, 32, 0, 0, 255, "right half of the picture");
    expectBackgroundAround();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(GL_MODULATE, mode);

    const unsigned char grey[4] = {128, 128, 128, 255};
    mesh->setColor(grey);
    draw(mesh);
    expectPixel(22, 32, 128, 0, 0, "tinted left half");

    // Without its texture the same mesh draws in its plain colour.
    mesh->setTexture(nullptr);
    draw(mesh);
    expectPixel(22, 32, 128, 128, 128, "untextured");
    expectPixel(42, 32, 128, 128, 128, "untextured");
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    delete mesh;
    delete texture;
}

TEST_F(DeformableMeshRenderTest, MissingTextureCoordinatesDrawTheMeshUntextured) {
    Image* image = makeHalvesImage();
    GLTexture* texture = new GLTexture(*image, "halves");
    delete image;
    DeformableMesh* mesh = makeSquare();
    mesh->addTexCoord(0, 0); // one of four
    const unsigned char colour[4] = {40, 80, 120, 255};
    mesh->setColor(colour);
    mesh->setTexture(texture);
    draw(mesh);
    expectPixel(22, 32, 40, 80, 120, "plain colour");
    expectPixel(42, 32, 40, 80, 120, "plain colour");
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    delete mesh;
    delete texture;
}
