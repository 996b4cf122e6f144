// The generated library as the program reads it: both classes and the starter picture frames load through the
// configuration parser and PictureFrame without one complaint in the log, every clip keeps the figure in the
// screensaver's view, the photo panel fills the configuration preview and shows the picture upright.
#include "tools/preview/FigureScene.h"
#include "tools/preview/LibraryLoader.h"
#include "tests/support/OffscreenGL.h"

#include "animation/Matrix4f.h"
#include "figure/DeformableMesh.h"
#include "figure/PictureFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace kw;
using namespace kw::wv;
using namespace kw::wv::tools;

namespace {

const char* const LogFile = ZT_CONTENT_TEST_LOG;

std::vector<std::string> logLines() {
    std::ifstream in(LogFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Lines that mean something the library names could not be found, read or parsed.
bool isComplaint(const std::string& line) {
    for (const char* word : {"Couldn't", "Could't", "couldn't", "rror", "arning", "failed", "doesn't contain",
                             "null name", "no entity", "no animation", "already"}) {
        if (line.find(word) != std::string::npos) return true;
    }
    return false;
}

class ContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("KELPWIRE_LOG", LogFile, 1);
        Util::resetOutput();
        canvas.reset(new kw::test::OffscreenGL(64, 64));
        library.reset(new LibraryLoader());
        loaded = library->load(String(ZT_CONTENT_PICTURE_FRAMES));
    }
    static void TearDownTestSuite() {
        library.reset();
        canvas.reset();
    }

    void expectQuietLog() {
        for (const std::string& line : logLines()) EXPECT_FALSE(isComplaint(line)) << line;
    }

    static std::unique_ptr<kw::test::OffscreenGL> canvas;
    static std::unique_ptr<LibraryLoader> library;
    static bool loaded;
};

std::unique_ptr<kw::test::OffscreenGL> ContentTest::canvas;
std::unique_ptr<LibraryLoader> ContentTest::library;
bool ContentTest::loaded = false;

// Every vertex of the posed figure through a camera, in normalised device coordinates.
struct Extent {
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
};

Extent project(const PictureFrame& frame, LibraryLoader::CameraKind kind, float aspect, const char* onlyMesh) {
    float distance = kind == LibraryLoader::Screensaver ? 4.0f : 1.75f;
    float height = kind == LibraryLoader::Screensaver ? 0.7f : 0.8f;
    Matrix4f projection, view, both;
    projection.setPerspective(0.31415927f, aspect, 1.0f, 100.0f);
    view.setLookAt(Vector3f(0, height, distance), Vector3f(0, height, 0), Vector3f(0, 1, 0));
    both.multiply(projection, view);
    Extent e;
    const Dar<DeformableMesh*>& meshes = frame.getMeshes();
    for (int m = 0; m < meshes.getCount(); ++m) {
        if (onlyMesh && meshes[m]->getName() != onlyMesh) continue;
        for (int i = 0; i < meshes[m]->getVertexCount(); ++i) {
            const Vector3f& p = meshes[m]->getVertex(i)._position;
            float clipX = both[0] * p.x + both[4] * p.y + both[8] * p.z + both[12];
            float clipY = both[1] * p.x + both[5] * p.y + both[9] * p.z + both[13];
            float clipW = both[3] * p.x + both[7] * p.y + both[11] * p.z + both[15];
            e.left = std::min(e.left, clipX / clipW);
            e.right = std::max(e.right, clipX / clipW);
            e.bottom = std::min(e.bottom, clipY / clipW);
            e.top = std::max(e.top, clipY / clipW);
        }
    }
    return e;
}

const DeformableMesh* meshNamed(const PictureFrame& frame, const char* name) {
    for (int m = 0; m < frame.getMeshes().getCount(); ++m) {
        if (frame.getMeshes()[m]->getName() == name) return frame.getMeshes()[m];
    }
    return nullptr;
}

} // namespace

TEST_F(ContentTest, LibraryParsesWithBothClassesAndTheStarterFrames) {
    ASSERT_TRUE(canvas->isReady());
    EXPECT_TRUE(loaded);
    std::vector<std::string> classes, instances;
    for (PictureFrameDescription* d : library->getClasses()) classes.push_back(d->getClassName().getText());
    for (PictureFrameDescription* d : library->getInstances()) instances.push_back(d->getClassName().getText());
    EXPECT_EQ((std::vector<std::string>{"Gold Frame", "Jiglet"}), classes);
    EXPECT_EQ((std::vector<std::string>{"Jiglet", "Gold Frame", "Jiglet"}), instances);
    EXPECT_EQ(3, library->getTextureCount());
    // Each picture's source is the copy in images/, named the way the installed program names it.
    TextureDescription* texture = nullptr;
    for (auto it = library->textureTable().getIterator(); it.getValue(texture); it.next()) {
        std::string source = texture->getSource().getText();
        std::string digit = std::string(texture->getName().getText()).substr(6);
        std::string tail = "\\images\\image00" + digit + ".jpg";
        EXPECT_EQ(0u, source.find("C:\\windows\\Orbenta\\pictureFrames")) << source;
        EXPECT_EQ(source.size() - tail.size(), source.rfind(tail)) << source;
        const std::string copy = std::string(library->getFolder().getText()) + "/images/image00" + digit + ".jpg";
        EXPECT_TRUE(Util::exists(Path(copy.c_str()))) << source;
        EXPECT_LT(texture->getX1(), texture->getX2());
        EXPECT_EQ(texture->getX2() - texture->getX1(), texture->getY2() - texture->getY1());
    }
    for (PictureFrameDescription* d : library->getClasses()) {
        EXPECT_GE(d->getAnimations().getCount(), d->getClassName() == "Jiglet" ? 6 : 3);
        EXPECT_GE(d->getMaterialColors().getCount(), 4);
    }
    expectQuietLog();
}

// Every clip of every class, through both cameras: the figure stays in the screensaver's view all the time, and
// the preview clip keeps the photo panel filling the configuration preview.
TEST_F(ContentTest, EveryClipLoadsAndStaysInView) {
    ASSERT_TRUE(canvas->isReady());
    for (PictureFrameDescription* cls : library->getClasses()) {
        std::vector<std::string> clips;
        for (int i = 0; i < cls->getAnimations().getCount(); ++i) clips.push_back(cls->getAnimations()[i].name.getText());
        clips.push_back(cls->getPreviewAnimation().getText());
        for (const std::string& clip : clips) {
            SCOPED_TRACE(std::string(cls->getClassName().getText()) + " " + clip);
            FigureScene scene(*cls, clip, library->getFolder(), SkinningPasses::fastest());
            ASSERT_TRUE(scene.isLoaded()) << scene.getError();
            EXPECT_GE(scene.getClipLength(), 3.0f);
            EXPECT_LE(scene.getClipLength(), 8.0f);
            for (float t = 0; t <= scene.getClipLength(); t += 0.1f) {
                scene.pose(t);
                Extent e = project(*scene.getPictureFrame(), LibraryLoader::Screensaver, 4.0f / 3.0f, nullptr);
                ASSERT_TRUE(e.left >= -1 && e.right <= 1 && e.bottom >= -1 && e.top <= 1)
                    << "at " << t << " s: " << e.left << " " << e.right << " " << e.bottom << " " << e.top;
            }
            if (clip == cls->getPreviewAnimation().getText()) {
                scene.pose(scene.getClipLength() * 0.5f);
                Extent photo = project(*scene.getPictureFrame(), LibraryLoader::ConfigurationPreview, 1.0f, "photo");
                EXPECT_GT(photo.right - photo.left, 1.6f);
                EXPECT_GT(photo.top - photo.bottom, 1.6f);
                EXPECT_LT(photo.right - photo.left, 2.2f);
            }
        }
    }
    expectQuietLog();
}

// The photo panel faces the camera with the picture's top (v = 1) at the top and its left (u = 0) at the left,
// and a half turn of the spin shows its back: every vertex moved, so none was left out of the skinning.
TEST_F(ContentTest, PhotoPanelIsUprightAndEveryVertexFollowsTheBones) {
    ASSERT_TRUE(canvas->isReady());
    for (PictureFrameDescription* cls : library->getClasses()) {
        SCOPED_TRACE(cls->getClassName().getText());
        std::string spin;
        for (int i = 0; i < cls->getAnimations().getCount(); ++i) {
            std::string name = cls->getAnimations()[i].name.getText();
            if (name.find("spin") != std::string::npos) spin = name;
        }
        ASSERT_FALSE(spin.empty());
        FigureScene scene(*cls, spin, library->getFolder(), SkinningPasses::fastest());
        ASSERT_TRUE(scene.isLoaded()) << scene.getError();
        scene.pose(0.0f);
        const DeformableMesh* photo = meshNamed(*scene.getPictureFrame(), "photo");
        ASSERT_NE(nullptr, photo);
        float minY = 1e9f, maxY = -1e9f;
        for (int i = 0; i < photo->getVertexCount(); ++i) {
            minY = std::min(minY, photo->getVertex(i)._position.y);
            maxY = std::max(maxY, photo->getVertex(i)._position.y);
        }
        for (int i = 0; i < photo->getVertexCount(); ++i) {
            const DeformableMesh::Vertex& v = photo->getVertex(i);
            const DeformableMesh::TexCoord& uv = photo->getTexCoords()[i];
            EXPECT_NEAR((v._position.y - minY) / (maxY - minY), uv.v, 0.02f);
            EXPECT_GT(v._normal.z, 0.99f);
        }
        std::vector<std::vector<Vector3f>> rest;
        for (int m = 0; m < scene.getPictureFrame()->getMeshes().getCount(); ++m) {
            const DeformableMesh* mesh = scene.getPictureFrame()->getMeshes()[m];
            rest.emplace_back();
            for (int i = 0; i < mesh->getVertexCount(); ++i) rest.back().push_back(mesh->getVertex(i)._position);
        }
        scene.pose(scene.getClipLength() * 0.5f);
        for (int m = 0; m < scene.getPictureFrame()->getMeshes().getCount(); ++m) {
            const DeformableMesh* mesh = scene.getPictureFrame()->getMeshes()[m];
            for (int i = 0; i < mesh->getVertexCount(); ++i) {
                Vector3f d;
                d.sub(mesh->getVertex(i)._position, rest[m][i]);
                EXPECT_GT(d.lengthSquared(), 1e-6f) << mesh->getName().getText() << " vertex " << i;
            }
        }
    }
}

// The starter picture frames as the screensaver plays them: their own pictures and colours, random clips.
TEST_F(ContentTest, StarterFramesDanceWithTheirPhotos) {
    ASSERT_TRUE(canvas->isReady());
    for (PictureFrameDescription* inst : library->getInstances()) {
        SCOPED_TRACE(inst->getName().getText());
        String face;
        ASSERT_TRUE(inst->getMaterialTexture("face", face));
        EXPECT_TRUE(face.startsWith("tex"));
        FigureScene scene(inst, library->getFolder(), SkinningPasses::fastest());
        ASSERT_TRUE(scene.isLoaded()) << scene.getError();
        for (float t = 100.0f; t < 130.0f; t += 0.5f) scene.advance(t);
        const DeformableMesh* photo = meshNamed(*scene.getPictureFrame(), "photo");
        ASSERT_NE(nullptr, photo);
        ASSERT_NE(nullptr, photo->getTexture());
    }
    expectQuietLog();
}

// The kick clip names its leg tracks the way other tools do ("Left Thigh", "left shin", ...): through the alias
// table they still drive the legs, so at the first kick's peak the left shoe is well forward and out to the side.
TEST_F(ContentTest, TracksWithOtherBoneNamesDriveTheirBones) {
    ASSERT_TRUE(canvas->isReady());
    PictureFrameDescription* jiglet = nullptr;
    for (PictureFrameDescription* cls : library->getClasses()) {
        if (cls->getClassName() == "Jiglet") jiglet = cls;
    }
    ASSERT_NE(nullptr, jiglet);
    FigureScene scene(*jiglet, "kick.mot", library->getFolder(), SkinningPasses::fastest());
    ASSERT_TRUE(scene.isLoaded()) << scene.getError();
    auto leftShoe = [&]() {
        const DeformableMesh* shoes = meshNamed(*scene.getPictureFrame(), "shoes");
        Vector3f sum;
        int n = 0;
        for (int i = 0; i < shoes->getVertexCount(); ++i) {
            if (shoes->getVertex(i)._restPosition.x > 0) {
                sum.add(shoes->getVertex(i)._position);
                ++n;
            }
        }
        sum.scale(1.0f / n);
        return sum;
    };
    scene.pose(0.0f);
    Vector3f still = leftShoe();
    scene.pose(1.05f);
    Vector3f kicked = leftShoe();
    EXPECT_GT(kicked.z - still.z, 0.1f);
    EXPECT_GT(kicked.x - still.x, 0.05f);
    EXPECT_GT(kicked.y - still.y, 0.05f);
}
