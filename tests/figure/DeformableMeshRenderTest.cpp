// Drawing a deformable mesh into a real off-screen OpenGL context and reading the pixels back.
#include "figure/DeformableMesh.h"

#include "figure/Bone.h"
#include "foundation/GL.h"
#include "image/Image.h"
#include "figure/GLTexture.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kw::String;
using kw::Vector3f;
using kw::test::OffscreenGL;
using kw::wv::Bone;
using kw::wv::DeformableMesh;
using kw::wv::SkinningPasses;
using kw::wv::GLTexture;
using kw::wv::Image;

namespace {

// A small off-screen frame is cleared to a known colour, a mesh on a single unmoved bone is drawn
// into it, and pixels or whole frames are read back and compared. The fixture holds the context
// and the bone; a test builds its mesh on that bone, runs update before render, and deletes the
// mesh and its texture itself. GL state carries over from one draw to the next within a test, and
// some checks count on that. Drawing replaces the covered pixels, so a second draw can be judged
// without a clear.
const int Size = 64;

// A square from (-0.5, -0.5) to (0.5, 0.5) facing +z (the viewer, with identity matrices), skinned to one bone
// whose box holds it, so that it covers pixels 16 to 47 in both directions.
class DeformableMeshRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_gl.isReady());
        glClearColor(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The box reaches past the square's corners at ±0.5, so each corner hangs on this one bone
        // with weight 1 after normalising. The bind pose is taken with the bone unmoved, so
        // skinning leaves the square at its rest positions.
        _root.addBox(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 1.0f, String());
        _root.updateTransforms();
        _root.computeBindInverse();
    }


    // The corners run counter-clockwise from the lower left, so 0 1 2 and 0 2 3 face the viewer
    // under OpenGL's default front face; swapping the last two corners of each turns them away.
    // The caller deletes the mesh.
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

    // Coordinates belong to vertices by the order of adding, so these follow the corners as
    // makeSquare sets them.
    static void addTexCoords(DeformableMesh* mesh) {
        mesh->addTexCoord(0, 0);
        mesh->addTexCoord(1, 0);
        mesh->addTexCoord(1, 1);
        mesh->addTexCoord(0, 1);
    }

    // update already lights the vertices with the fade, and lighting again with the same fade must
    // give the same bytes. render comes last, as it draws what these two leave in the vertices.
    static void draw(DeformableMesh* mesh, int fadeAlpha = DeformableMesh::Opaque) {
        mesh->update(SkinningPasses::fastest(), fadeAlpha);
        mesh->computeVertexColors(fadeAlpha);
        mesh->render();
    }

    // One step of tolerance takes up the rounding of blending: 200 at alpha 128 is 100.4.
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

    // Declared before the bone, so the context is destroyed after it. Textures have to be gone by
    // the end of the test body, while the context still exists.
    OffscreenGL _gl{Size, Size};
    Bone _root;
};

// A ribbon wound one and a half times around the middle, so that its faces overlap, some facing away, and the
// order they are drawn in decides the pixels; texture coordinates along and across it. Its vertices begin at
// first, after as many unused ones at the origin.
DeformableMesh* makeRibbon(Bone* root, bool texCoords, int first) {
    // 23 steps of 0.4 rad make 9.2 rad, about 1.46 turns, and the radius grows by only 0.01 a
    // step, so the end lies over the beginning. The strip has 72 vertices and 92 triangles.
    const int along = 24, across = 3;
    DeformableMesh* mesh = new DeformableMesh(root, first + along * across);
    if (texCoords) {
        // Coordinates go by vertex index, so the unused leading vertices need one each; otherwise
        // the list is shorter than the vertex count and the mesh is drawn untextured.
        for (int v = 0; v < first; v++) mesh->addTexCoord(0, 0);
    }
    mesh->setName("ribbon");
    for (int i = 0; i < along; i++) {
        const float angle = 0.4f * i, lean = 0.3f * std::sin(0.7f * i);
        for (int j = 0; j < across; j++) {
            const float r = 0.35f + 0.25f * j + 0.01f * i;
            mesh->setRestPosition(first + i * across + j, Vector3f(r * std::cos(angle), r * std::sin(angle), lean * j));
            if (texCoords) mesh->addTexCoord(i / float(along - 1), j / float(across - 1));
        }
    }
    for (int i = 0; i + 1 < along; i++) {
        for (int j = 0; j + 1 < across; j++) {
            const int v = first + i * across + j;
            // Outward and then onward around the circle is counter-clockwise, so v, v + 1, v +
            // across faces the viewer. Swapping the last two makes every fourth segment one that
            // culling must drop.
            if (i % 4 == 0) { // facing away
                mesh->addTriangle(v, v + across, v + 1);
                mesh->addTriangle(v + 1, v + across, v + across + 1);
            } else {
                mesh->addTriangle(v, v + 1, v + across);
                mesh->addTriangle(v + 1, v + across + 1, v + across);
            }
        }
    }
    mesh->computeInfluences();
    mesh->normalizeWeights();
    return mesh;
}

// The mesh drawn as it was before render() took one call: the same arrays and state, each corner through
// glArrayElement between glBegin and glEnd.
void drawCornerByCorner(const DeformableMesh& mesh) {
    // A zero destination factor makes a drawn pixel colour · alpha and discards what was there, so
    // where faces overlap the last one drawn wins and a changed triangle order shows.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Positions and colours sit inside the Vertex struct, hence the stride of a whole struct.
    // OpenGL reads them in place, so the mesh must stay alive and unchanged until glEnd.
    glVertexPointer(3, GL_FLOAT, sizeof(DeformableMesh::Vertex), &mesh.getVertex(0)._position);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(DeformableMesh::Vertex), mesh.getVertex(0)._color);
    glEnable(GL_CULL_FACE);
    // With fewer coordinates than vertices, glArrayElement could read past the end of the list, so
    // such a mesh is drawn in its plain colour.
    const bool textured = mesh.getTexture() && mesh.getTexCoords().getCount() >= mesh.getVertexCount();
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, mesh.getTexture()->getId());
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(DeformableMesh::TexCoord), mesh.getTexCoords().getData());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < mesh.getTriangles().getCount(); i++) {
        const DeformableMesh::Triangle& t = mesh.getTriangles()[i];
        glArrayElement(t.a);
        glArrayElement(t.b);
        glArrayElement(t.c);
    }
    glEnd();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

} // namespace

// One glDrawElements over the corners draws what a glArrayElement per corner drew, to the pixel: natively through
// the off-screen context, and under Wine (the Windows build of this test) through a window's back buffer read as
// the program's frame capture reads it.
TEST_F(DeformableMeshRenderTest, OneCallPerMeshDrawsThePixelsOfOneCallPerCorner) {
    Image* image = makeHalvesImage();
    GLTexture texture(*image, "halves");
    delete image;
    // The third case has a texture but no coordinates, so both ways must fall back to the plain
    // colour. In the last the ribbon starts at index 65536; cut to 16 bits its indices would name
    // the unused vertices at the origin and nothing would show.
    struct Case {
        const char* what;
        bool texCoords;
        bool textured;
        int first;
    } cases[] = {{"textured", true, true, 0},
                 {"untextured", true, false, 0},
                 {"without texture coordinates", false, true, 0},
                 {"with vertices past 16-bit indices", true, true, 0x10000}};
    for (const Case& c : cases) {
        DeformableMesh* mesh = makeRibbon(&_root, c.texCoords, c.first);
        const unsigned char colour[4] = {230, 160, 90, 255};
        mesh->setColor(colour);
        if (c.textured) mesh->setTexture(&texture);
        mesh->update(SkinningPasses::fastest(), 200);
        std::vector<unsigned char> frames[2];
        for (int way = 0; way < 2; way++) {
            // Without this clear, pixels left by the first way could hide a face that the second
            // way misses.
            glClear(GL_COLOR_BUFFER_BIT);
            if (way == 0) {
                mesh->render();
            } else {
                drawCornerByCorner(*mesh);
            }
            frames[way] = _gl.readPixels();
        }
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << c.what;
        int drawn = 0;
        // The background's red is 10, so any other red counts as drawn. More than 1024 of the 4096
        // pixels are required, because two empty frames would be equal too.
        for (size_t i = 0; i < frames[0].size(); i += 4) drawn += frames[0][i] != 10;
        EXPECT_GT(drawn, Size * Size / 4) << c.what << ": the ribbon covers much of the frame";
        EXPECT_TRUE(frames[0] == frames[1]) << c.what;
        delete mesh;
    }
}

TEST_F(DeformableMeshRenderTest, ARestPoseMeshDrawsWhereItIsWithItsLitColour) {
    DeformableMesh* mesh = makeSquare();
    const unsigned char colour[4] = {200, 100, 50, 255};
    mesh->setColor(colour);
    draw(mesh);
    expectPixel(32, 32, 200, 100, 50, "inside");
    // Pixels 17 and 46 lie one inside the edges at 16 and 47, so a shift of two pixels fails. All
    // three points are on the diagonal the two triangles share, which must leave no gap.
    expectPixel(17, 17, 200, 100, 50, "near the lower left corner");
    expectPixel(46, 46, 200, 100, 50, "near the upper right corner");
    expectBackgroundAround();
    delete mesh;
}

TEST_F(DeformableMeshRenderTest, TheFadeScalesTheColourTowardsBlack) {
    DeformableMesh* mesh = makeSquare();
    const unsigned char colour[4] = {200, 100, 50, 255};
    mesh->setColor(colour);
    // Alpha 0 gives black and not the background, since the destination is multiplied by zero as
    // well.
    draw(mesh, 0);
    expectPixel(32, 32, 0, 0, 0, "faded out");
    expectBackgroundAround();

    // 200, 100 and 50 times 128 / 255 give about 100, 50 and 25; the black square already in the
    // frame adds nothing.
    draw(mesh, 128);
    expectPixel(32, 32, 100, 50, 25, "half faded");
    delete mesh;
}

TEST_F(DeformableMeshRenderTest, BackFacesAreCulledAndTheStateStaysAsSet) {
    DeformableMesh* mesh = makeSquare(true);
    draw(mesh);
    expectPixel(32, 32, 10, 20, 30, "a square wound clockwise faces away");
    // render leaves blending and culling on but its client arrays off, and does so even when every
    // face was culled.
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
    // Pixel 22 has its centre at (22.5 - 16) / 32 = 0.2 across the square and pixel 42 at 0.83,
    // one well inside each half of the picture.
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
    // The textured draws left GL_TEXTURE_2D enabled, so render has to switch it off itself;
    // otherwise the old picture could still colour the square.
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
    // Sampling the picture would give (40, 0, 0) on the left and (0, 0, 120) on the right, so the
    // same full colour on both sides shows that it was not used.
    expectPixel(22, 32, 40, 80, 120, "plain colour");
    expectPixel(42, 32, 40, 80, 120, "plain colour");
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    delete mesh;
    delete texture;
}
