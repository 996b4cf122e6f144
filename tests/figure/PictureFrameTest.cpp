/*
 * Takes a whole figure from files to pixels. The fixture writes a skeleton, meshes, two motions
 * and a picture, a PictureFrameDescription loads them through PictureFrame::build, and the tests
 * look at the resulting meshes, textures, clips, poses and drawn pixels. update() picks clips at
 * random and binds them in the AnimationSystem, whose list of bindings shows what was picked. Time
 * starts at 100 s on a test clock, and tests that go past a clip's end move the clock along with
 * the time they pass to update().
 */
#include "figure/PictureFrame.h"

#include "animation/Animation.h"
#include "animation/AnimationSystem.h"
#include "archive/ArchiveBuilder.h"
#include "description/PictureFrameDescription.h"
#include "figure/Bone.h"
#include "figure/DeformableMesh.h"
#include "figure/MeshFileWriter.h"
#include "figure/MotionFileReader.h"
#include "figure/MotionFileWriter.h"
#include "foundation/Clock.h"
#include "foundation/GL.h"
#include "image/Image.h"
#include "image/JPEG.h"
#include "figure/GLTexture.h"
#include "tests/figure/PictureFrameTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kw {
namespace wv {
namespace {

using testing::FigureFileTest;

// A root bone pulling everything below y = 0.25 and an arm at (0, 0.5, 0) pulling everything above it.
const char* Skeleton = "BONE root {\n"
                        "  POSITION ( 0 0 0 ) ENDPOSITION ( 0 0.5 0 )\n"
                        "  BOX ( -2 -2 -2 ) ( 2 0.25 2 ) 1\n"
                        "  BONE arm {\n"
                        "    POSITION ( 0 0.5 0 ) END_POSITION ( 0 1 0 )\n"
                        "    BOX ( -2 0.25 -2 ) ( 2 2 2 ) 1\n"
                        "  }\n"
                        "}\n";

// Two rest-pose-facing meshes in the z = 0 plane: a textured panel in the middle (texture coordinates
// with t = 1 at the top) and an untextured skin triangle in the lower left corner.
void writeMeshFile(const char* fileName, bool enciphered) {
    MeshFileWriter writer;
    writer.beginMesh("panel", "face");
    // Tests refer to these corners by index: 0 and 1 lie below y = 0.25 and follow the root, 2 and
    // 3 lie above it and follow the arm.
    writer.addVertex(Vector3f(-0.5f, -0.5f, 0.0f));
    writer.addVertex(Vector3f(0.5f, -0.5f, 0.0f));
    writer.addVertex(Vector3f(0.5f, 0.5f, 0.0f));
    writer.addVertex(Vector3f(-0.5f, 0.5f, 0.0f));
    writer.addTriangle(0, 1, 2);
    writer.addTriangle(0, 2, 3);
    writer.addTexCoord(0.0f, 0.0f);
    writer.addTexCoord(1.0f, 0.0f);
    writer.addTexCoord(1.0f, 1.0f);
    writer.addTexCoord(0.0f, 1.0f);
    writer.beginMesh("body", "skin");
    writer.addVertex(Vector3f(-1.0f, -1.0f, 0.0f));
    // A leg of 0.4 is 12.8 pixels in the 64 pixel buffer, so pixel (2, 2), which the drawing test
    // reads, is well inside the triangle.
    writer.addVertex(Vector3f(-0.6f, -1.0f, 0.0f));
    writer.addVertex(Vector3f(-1.0f, -0.6f, 0.0f));
    writer.addTriangle(0, 1, 2);
    // The skin shows no picture, but the reader refuses a mesh with fewer texture coordinates than
    // vertices.
    for (int i = 0; i < 3; ++i) {
        writer.addTexCoord(0.0f, 0.0f);
    }
    // ASSERT_TRUE returns from this helper and not from the calling test, which goes on with the
    // failure recorded. It also requires the helper to return void.
    ASSERT_TRUE(writer.write(fileName, enciphered));
}

// A clip that holds the arm a quarter turn about Z for length seconds.
void writeMotion(const char* fileName, float length) {
    MotionFileWriter writer;
    writer.beginTrack("arm", MotionFileReader::Rotation);
    // Two equal keys are needed to hold a pose: a single key gives a curve without any value. 512
    // in the Z field is a quarter of 2048.
    writer.addRotationKey(0u, 512u);
    writer.addRotationKey(MotionFileWriter::encodeTime(length), 512u);
    ASSERT_TRUE(writer.write(fileName));
}

// A picture whose upper half is red and lower half blue.
void writePicture(const char* fileName, int size) {
    Image image(size, size);
    unsigned char* p = image.getPixels();
    for (int y = 0; y < size; ++y) {
        // p runs on from row to row, which works because the rows are packed without padding.
        for (int x = 0; x < size; ++x, p += 4) {
            bool top = y < size / 2;
            p[0] = top ? 255 : 0;
            p[1] = 0;
            p[2] = top ? 0 : 255;
            p[3] = 255;
        }
    }
    // JPEG is lossy, so tests that look at this picture on screen compare with bounds and not with
    // exact colours.
    ASSERT_TRUE(JPEG::save(image, fileName, 75));
}

// SetUp writes the files and fills _description with their names, but loads nothing. A test can
// therefore change files or description first and then call loadFailure(), which does the loading.
class PictureFrameTest : public FigureFileTest {
protected:
    void SetUp() override {
        FigureFileTest::SetUp();
        // Loading creates textures, so the context has to be there before any load.
        _gl.reset(new kw::test::OffscreenGL(64, 64));
        ASSERT_TRUE(_gl->isReady());
        writeClassFiles();
        // In milliseconds: 100 s, the time the tests pass to their first update().
        Clock::setTestTime(100000);

        _description.setClassName("Dancer");
        _description.setName("dancer1");
        _description.setSkeletonFile("figure.skel");
        _description.setMeshFile("figure.mesh");
        _description.addMaterialColor("skin", Color{200, 100, 50, 255});
        _description.addMaterialColor("face", Color{255, 255, 255, 255});
        _description.appendMaterialTexture("face", "tex0001");
        // These are weights, not probabilities: 1 and 3 become 1 / 4 and 3 / 4 when the class is
        // loaded.
        _description.appendAnimation("wave", 1.0f);
        _description.appendAnimation("spin", 3.0f);
        _description.setPreviewAnimation("wave");
        // Drops what the setup may have logged, so that the tests see their own messages.
        clearLog();
    }

    void TearDown() override {
        // The order matters: the figure's clips are registered in the system and its textures live
        // in the GL context, so it has to go while both still exist.
        _description.unload();
        _system.reset();
        _gl.reset();
        Clock::clearTestTime();
        FigureFileTest::TearDown();
    }

    void writeClassFiles() {
        kw::test::writeFile(path("figure.skel"), Skeleton);
        writeMeshFile(path("figure.mesh").c_str(), false);
        writeMotion(path("wave").c_str(), 2.0f);
        writeMotion(path("spin").c_str(), 4.0f);
        // 256 is the size that is taken as it is; other sizes are scaled with a warning.
        writePicture(path("tex0001").c_str(), 256);
    }
    void remove(const char* name) { std::filesystem::remove(path(name)); }

    // Returns null when no mesh has the name. The callers use the result at once, so ask for a
    // mesh that writeMeshFile() wrote.
    DeformableMesh* mesh(PictureFrame& frame, const char* name) {
        for (int i = 0; i < frame.getMeshes().getCount(); ++i) {
            if (frame.getMeshes()[i]->getName() == name) {
                return frame.getMeshes()[i];
            }
        }
        return nullptr;
    }

    // The text of a failing load, or null when it succeeds.
    const char* loadFailure() {
        // Returning the text and not the error value means that a failed comparison with nullptr
        // prints the reason.
        FigureLoadError error = _description.load(_system.get(), folder(), PictureFrame::build);
        return error != FigureLoadError::None ? getFigureLoadText(error) : nullptr;
    }

    // Held by pointer so that TearDown can end the context and the system at a chosen point,
    // independent of the order of the members.
    std::unique_ptr<kw::test::OffscreenGL> _gl;
    std::unique_ptr<AnimationSystem> _system{new AnimationSystem};
    PictureFrameDescription _description;
};

TEST_F(PictureFrameTest, LoadsSkeletonMeshesTexturesAndClips) {
    ASSERT_EQ(loadFailure(), nullptr) << log();
    PictureFrame* frame = _description.getPictureFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getMeshes().getCount(), 2);
    EXPECT_TRUE(frame->getMeshes()[0]->getName() == "panel");
    EXPECT_TRUE(frame->getMeshes()[0]->getMaterialName() == "face");
    EXPECT_EQ(frame->getMeshes()[0]->getTexture(), frame->getTexture("tex0001"));
    EXPECT_NE(frame->getTexture("tex0001"), nullptr);
    // The skin has no picture, which is logged but does not fail the load.
    EXPECT_EQ(frame->getMeshes()[1]->getTexture(), nullptr);
    EXPECT_EQ(frame->getMeshes()[1]->getColor()[0], 200);
    // Panel vertices above the arm's start are the arm's, those below the root's.
    EXPECT_EQ(frame->getMeshes()[0]->getInfluenceCount(2), 1);
    // Vertex 2 at y = 0.5 is in the arm's box, which spans 0.25 to 2; vertex 0 at y = -0.5 is in
    // the root's.
    EXPECT_TRUE(frame->getMeshes()[0]->getInfluence(2, 0).bone->getName() == "arm");
    EXPECT_TRUE(frame->getMeshes()[0]->getInfluence(0, 0).bone->getName() == "root");
    ASSERT_EQ(frame->getAnimations().getCount(), 2);
    EXPECT_FLOAT_EQ(frame->getAnimations()[1]->getLength(), 4.0f);
    ASSERT_EQ(frame->getAnimationNames().getCount(), 2);
    EXPECT_FLOAT_EQ(frame->getAnimationProbabilities()[0], 0.25f);
    EXPECT_FLOAT_EQ(frame->getAnimationProbabilities()[1], 0.75f);
    // The value from before the first update(), which replaces it with the end of the clip it
    // starts.
    EXPECT_EQ(frame->getNextChangeTime(), -666.0f);
    EXPECT_TRUE(logged("Loading meshes from \"figure.mesh\"\n"));
    EXPECT_TRUE(logged("Loading animation \"spin\"\n"));
    EXPECT_TRUE(logged("Couldn't find texture for material \"skin\"\n"));
}

TEST_F(PictureFrameTest, EncipheredMeshFileLoadsTheSame) {
    // Overwrites the plain file under the same name. The description does not change, so the
    // reader has to recognise the form from the bytes.
    writeMeshFile(path("figure.mesh").c_str(), true);
    ASSERT_EQ(loadFailure(), nullptr) << log();
    PictureFrame* frame = _description.getPictureFrame();
    ASSERT_EQ(frame->getMeshes().getCount(), 2);
    EXPECT_EQ(frame->getMeshes()[0]->getVertexCount(), 4);
    // Vertices are stored as 16-bit integers: 0.5 * 32767 = 16383.5 has to be rounded, an error of
    // about 0.000015.
    EXPECT_NEAR(frame->getMeshes()[0]->getVertex(2)._restPosition.y, 0.5f, 1e-4f);
}

TEST_F(PictureFrameTest, EachLoadStepThatFailsThrowsItsText) {
    // One way to break the files or the description, and the error, text and log line it must lead
    // to.
    struct Case {
        const char* what;
        std::function<void(PictureFrameDescription&)> breakIt;
        FigureLoadError error;
        const char* text;
        std::string logLine;
    };
    const Case cases[] = {
        {"no skeleton", [this](PictureFrameDescription&) { remove("figure.skel"); }, FigureLoadError::Skeleton,
         "Couldn't load skeleton",
         std::string("SkeletonParser couldn't read file \"") + folder().getText() + "/figure.skel\"\n"},
        {"bad skeleton", [this](PictureFrameDescription&) { kw::test::writeFile(path("figure.skel"), "POSITION"); },
         FigureLoadError::Skeleton, "Couldn't load skeleton", "Couldn't parse skeleton file"},
        {"no mesh", [this](PictureFrameDescription&) { remove("figure.mesh"); }, FigureLoadError::Mesh,
         "Couldn't load mesh", "Couldn't open \"figure.mesh\"\n"},
        {"no second motion", [this](PictureFrameDescription&) { remove("spin"); }, FigureLoadError::Animations,
         "Could't load in animations", "Couldn't open \"spin\"\n"},
        {"no preview motion",
         [this](PictureFrameDescription& d) {
             // In preview the other clip is not loaded, so a missing "wave" is what fails, and
             // with a message of its own.
             d.setPreview(true);
             remove("wave");
         },
         FigureLoadError::Animations, "Could't load in animations", "Couldn't load preview animation \"wave\"\n"},
    };
    for (const Case& c : cases) {
        // Puts back what the case before removed or overwrote, so that no case inherits another's
        // fault.
        writeClassFiles();
        clearLog();
        // Clips registered before a failure stay in their system, so with a shared one a later
        // case would find "wave" already there.
        AnimationSystem system;
        // The cases work on a copy, so a change such as setPreview() does not reach the next one.
        PictureFrameDescription description(_description);
        c.breakIt(description);
        FigureLoadError error = description.load(&system, folder(), PictureFrame::build);
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_STREQ(getFigureLoadText(error), c.text) << c.what;
        EXPECT_TRUE(logged(c.logLine)) << c.what << ": " << log();
        EXPECT_EQ(description.getPictureFrame(), nullptr) << c.what;
    }
}

TEST_F(PictureFrameTest, ClipsOfAFailedLoadStayUsableByTheSystem) {
    // "wave" comes first in the description, so it is loaded and registered by the time "spin"
    // fails.
    remove("spin");
    ASSERT_NE(loadFailure(), nullptr);
    EXPECT_TRUE(logged("Couldn't load animation \"spin\"\n"));
    // "wave" was registered before the failure; another figure can still bind it and the system can play it.
    Quatf rotation;
    // The system writes the arm track's value through this pointer, so rotation has to outlive the
    // updates below.
    ASSERT_TRUE(_system->addVariable("other", "arm", &rotation));
    float end = 0.0f;
    ASSERT_TRUE(_system->bind("other", "wave", 10.0f, 1.0f, nullptr, end));
    // Bound at 10 s, and "wave" lasts 2 s.
    EXPECT_FLOAT_EQ(end, 12.0f);
    _system->update(11.0f);
    EXPECT_NEAR(rotation.z, std::sqrt(0.5f), 1e-5f);
}

TEST_F(PictureFrameTest, MissingPictureOrColourLeavesTheMaterialPlain) {
    remove("tex0001");
    // A class without a colour for "face".
    PictureFrameDescription noColor;
    noColor.setName("plain");
    noColor.setSkeletonFile("figure.skel");
    noColor.setMeshFile("figure.mesh");
    noColor.appendMaterialTexture("face", "tex0001");
    noColor.addMaterialColor("skin", Color{1, 2, 3, 4});
    // A missing picture or colour is only logged; the load itself succeeds.
    ASSERT_EQ(FigureLoadError::None, noColor.load(_system.get(), folder(), PictureFrame::build));
    PictureFrame* frame = noColor.getPictureFrame();
    EXPECT_TRUE(logged("Couldn't load texture \"tex0001\"\n"));
    EXPECT_TRUE(logged("Couldn't load texture tex0001\n"));
    EXPECT_TRUE(logged("Couldn't find color for material \"face\"\n"));
    EXPECT_TRUE(logged("Couldn't find texture \"tex0001\"\n"));
    EXPECT_EQ(frame->getTextures().getCount(), 0);
    EXPECT_EQ(mesh(*frame, "panel")->getTexture(), nullptr);
    // A material without a colour is white. The colour is four raw bytes and not text, hence
    // memcmp.
    EXPECT_EQ(std::memcmp(mesh(*frame, "panel")->getColor(), "\xff\xff\xff\xff", 4), 0);
    EXPECT_EQ(std::memcmp(mesh(*frame, "body")->getColor(), "\x01\x02\x03\x04", 4), 0);
    // No motions at all: nothing to play, and updating is harmless.
    frame->update(100.0f, SkinningPasses::fastest());
    EXPECT_EQ(_system->getBindingCount(), 0);
}

TEST_F(PictureFrameTest, ChoosesClipsByTheirWeights) {
    ASSERT_EQ(loadFailure(), nullptr);
    PictureFrame* frame = _description.getPictureFrame();
    // Pairs of a draw and the clip index wanted. "wave" has the range from 0 up to but not
    // including 0.25, and a draw above 1 gives the last clip instead of running past the list.
    const float cases[][2] = {{0.0f, 0}, {0.2f, 0}, {0.2499f, 0}, {0.25f, 1}, {0.6f, 1}, {1.0f, 1}, {5.0f, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(frame->chooseAnimation(c[0]), static_cast<int>(c[1])) << c[0];
    }

    // Over many clips the lighter one plays about a quarter of the time.
    Util::seedRandom(1234);
    // The fixed seed above makes the draws repeat from run to run, so the bounds at the end do not
    // fail by chance.
    int waves = 0;
    const int clips = 400;
    float t = 100.0f;
    for (int i = 0; i < clips; ++i) {
        int bindings = _system->getBindingCount();
        frame->update(t, SkinningPasses::fastest());
        ASSERT_EQ(_system->getBindingCount(), bindings + 1);
        // A new binding goes to the end of the list.
        const AnimationSystem::Binding& b = _system->getBinding(_system->getBindingCount() - 1);
        waves += b.animation->getName() == "wave" ? 1 : 0;
        // Just past the end, because at the end time itself no new clip starts.
        t = frame->getNextChangeTime() + 0.01f;
        // Rounds to whole milliseconds. The clock has to move too, since later clips start at the
        // clock's time.
        Clock::setTestTime(static_cast<unsigned>(t * 1000.0f + 0.5f));
        // Retires the ended binding now. Otherwise it would go during the next frame update, just
        // as the new one arrives, and the count would not grow by one.
        _system->update(t);
    }
    // 100 of the 400 clips are expected; the bounds are 72 and 128, a little over three standard
    // deviations of 8.7 either way.
    EXPECT_GT(waves, clips * 18 / 100);
    EXPECT_LT(waves, clips * 32 / 100);
}

TEST_F(PictureFrameTest, FirstClipStartsInThePastAndTheNextOnlyAfterItEnds) {
    ASSERT_EQ(loadFailure(), nullptr);
    PictureFrame* frame = _description.getPictureFrame();
    // The draws update() makes, repeated here from the same seed.
    Util::seedRandom(77);
    // Has to match update() in both order and ranges: first the draw that picks the clip, then the
    // step back in time. If update() draws differently, this copy must follow.
    float r = Util::random(0.0f, 1000.0f) * 0.001f;
    float back = Util::random(0.5f, 1.5f);
    const char* expected = frame->chooseAnimation(r) == 0 ? "wave" : "spin";
    float length = frame->chooseAnimation(r) == 0 ? 2.0f : 4.0f;
    // Seeds again so that update() gets the same two numbers.
    Util::seedRandom(77);

    frame->update(100.0f, SkinningPasses::fastest());
    ASSERT_EQ(_system->getBindingCount(), 1);
    EXPECT_TRUE(_system->getBinding(0).animation->getName() == expected);
    float start = 100.0f - back;
    // The step back shortens what is left of the clip: with 1 s back, a two-second clip ends at
    // 101 and not at 102.
    EXPECT_FLOAT_EQ(frame->getNextChangeTime(), start + length);
    EXPECT_GE(back, 0.5f);
    EXPECT_LE(back, 1.5f);
    // The pose is in place at once: the arm holds its quarter turn about Z.
    const Quatf& arm = frame->getSkeleton()->getChildren()[0]->getRotation();
    // Both clips hold this turn from start to end, so neither the pick nor the step back changes
    // the value.
    EXPECT_NEAR(arm.z, std::sqrt(0.5f), 1e-4f);

    // Before the end nothing new starts; after it the next clip starts now, not in the past.
    frame->update(frame->getNextChangeTime(), SkinningPasses::fastest());
    EXPECT_EQ(_system->getBindingCount(), 1);
    float later = frame->getNextChangeTime() + 0.5f;
    Clock::setTestTime(static_cast<unsigned>(later * 1000.0f + 0.5f));
    frame->update(later, SkinningPasses::fastest());
    ASSERT_EQ(_system->getBindingCount(), 1); // the ended one was retired by the immediate system update
    float clip = _system->getBinding(0).animation->getLength();
    // The clip is counted from the clock without a step back. The clock was set in whole
    // milliseconds, hence the tolerance.
    EXPECT_NEAR(frame->getNextChangeTime(), Clock::getSeconds() + clip, 1e-3f);
}

// Between clip changes a frame (and the animation system's update after it) never touches the heap.
TEST_F(PictureFrameTest, FramesBetweenClipChangesAllocateNothing) {
    ASSERT_EQ(loadFailure(), nullptr);
    PictureFrame* frame = _description.getPictureFrame();
    // Starting a clip may allocate, so it happens before the counting begins.
    frame->update(100.0f, SkinningPasses::fastest());
    _system->update(100.0f);
    float end = frame->getNextChangeTime();
    // The counted stretch runs to 100.5 and must not reach a clip change. The clip starts at most
    // 1.5 s back and lasts at least 2 s, so its end is at or after that time.
    ASSERT_GT(end, 100.5f);
    long counted = 0;
    {
        kw::test::AllocationCounter counter;
        for (float t = 100.02f; t < end && t < 100.5f; t += 0.02f) {
            frame->update(t, SkinningPasses::fastest());
            _system->update(t);
        }
        // Copied out so that the check runs after the counter is gone and gtest's own allocations
        // are not counted.
        counted = counter.getCount();
    }
    EXPECT_EQ(0, counted);
    EXPECT_EQ(1, _system->getBindingCount());
}

TEST_F(PictureFrameTest, PreviewLoadsAndRepeatsOnlyThePreviewClip) {
    // The load succeeds without this file, which shows that preview does not even try to read it.
    remove("spin");
    _description.setPreview(true);
    ASSERT_EQ(loadFailure(), nullptr) << log();
    PictureFrame* frame = _description.getPictureFrame();
    ASSERT_EQ(frame->getAnimations().getCount(), 1);
    ASSERT_EQ(frame->getAnimationNames().getCount(), 1);
    EXPECT_TRUE(frame->getAnimationNames()[0] == "wave");
    EXPECT_EQ(frame->getAnimationProbabilities()[0], 1.0f);
    float t = 100.0f;
    for (int i = 0; i < 5; ++i) {
        frame->update(t, SkinningPasses::fastest());
        EXPECT_TRUE(_system->getBinding(_system->getBindingCount() - 1).animation->getName() == "wave");
        // Moves time and clock just past the clip's end, as in the test of the weights, so that
        // every pass starts a new clip.
        t = frame->getNextChangeTime() + 0.01f;
        Clock::setTestTime(static_cast<unsigned>(t * 1000.0f + 0.5f));
        _system->update(t);
    }
}

TEST_F(PictureFrameTest, MotionsComeFromTheClassArchiveBeforePlainFiles) {
    {
        ArchiveBuilder builder(path("figure.pfa").c_str());
        ASSERT_TRUE(builder.addFile("wave", path("spin").c_str())); // the archive's "wave" is the four-second clip
        ASSERT_TRUE(builder.write());
    }
    _description.setArchive("figure.pfa");
    ASSERT_EQ(loadFailure(), nullptr) << log();
    PictureFrame* frame = _description.getPictureFrame();
    EXPECT_TRUE(logged("PictureFrame::loadAnimation()  using archive \"figure.pfa\"\n"));
    // The plain "wave" lasts 2 s, so a length of 4 s shows that the archive's copy was read.
    EXPECT_FLOAT_EQ(frame->getAnimations()[0]->getLength(), 4.0f);
    // "spin" is not in the archive: the plain file is read instead.
    EXPECT_TRUE(logged("PictureFrame::loadAnimation()  couldn't get stream from archive\n"));
    EXPECT_FLOAT_EQ(frame->getAnimations()[1]->getLength(), 4.0f);
}

TEST_F(PictureFrameTest, SecondFigureOfAClassPlaysTheClipsOfTheFirst) {
    ASSERT_EQ(loadFailure(), nullptr);
    // Copied after the first figure was loaded; second gets a frame of its own from its own
    // load().
    PictureFrameDescription second(_description);
    second.setName("dancer2");
    clearLog();
    ASSERT_EQ(FigureLoadError::None, second.load(_system.get(), folder(), PictureFrame::build));
    // A clip that is already in the system is reported but does not fail the load.
    EXPECT_TRUE(logged("Couldn't add animation \"wave\" probably because it already exists\n"));
    PictureFrame* frame = second.getPictureFrame();
    // The frame lists the clips it added itself, here none, yet it can play those the system
    // already knows.
    EXPECT_EQ(frame->getAnimations().getCount(), 0);
    frame->update(100.0f, SkinningPasses::fastest());
    EXPECT_EQ(_system->getBindingCount(), 1);
    second.unload(); // before the first figure, which owns the clips
}

TEST_F(PictureFrameTest, MaterialChangesReachTheMeshes) {
    writePicture(path("tex0002").c_str(), 256);
    ASSERT_EQ(loadFailure(), nullptr);
    PictureFrame* frame = _description.getPictureFrame();

    // Colours, also through the description.
    const unsigned char green[4] = {0, 255, 0, 255};
    EXPECT_TRUE(frame->setMaterialColor("skin", green));
    EXPECT_EQ(mesh(*frame, "body")->getColor()[1], 255);
    // No mesh uses "hair", so there is nothing to colour and the result is false.
    EXPECT_FALSE(frame->setMaterialColor("hair", green));
    // The change made in the description is passed on to the loaded frame.
    EXPECT_TRUE(_description.setMaterialColor("skin", Color{9, 8, 7, 255}));
    EXPECT_EQ(mesh(*frame, "body")->getColor()[0], 9);

    // A new picture for the face: loaded, shown, and the old one deleted as unused.
    clearLog();
    EXPECT_TRUE(_description.setMaterialTexture("face", "tex0002"));
    EXPECT_EQ(mesh(*frame, "panel")->getTexture(), frame->getTexture("tex0002"));
    EXPECT_EQ(frame->getTexture("tex0001"), nullptr);
    EXPECT_TRUE(logged("loadTexture tex0002 tex0002\n"));
    EXPECT_TRUE(logged("(tex0001)\n"));

    // A material no mesh has: false, but the freshly loaded picture goes again at once.
    clearLog();
    EXPECT_FALSE(frame->setMaterialTexture("hair", "tex0001"));
    EXPECT_EQ(frame->getTexture("tex0001"), nullptr);
    EXPECT_TRUE(logged("PictureFrame::deleteUnusedTextures()  deleting texture 0x"));
    EXPECT_TRUE(logged("(tex0001)\n"));
    // Here it is the picture that is missing, as the panel does use "face".
    EXPECT_FALSE(frame->setMaterialTexture("face", "missing"));

    // An image from the caller, named like nothing on disk.
    Image image(8, 8);
    // The image is a local variable, so it stays the caller's and the frame must not delete it.
    EXPECT_TRUE(frame->setMaterialImage("face", "crop", &image));
    EXPECT_EQ(mesh(*frame, "panel")->getTexture(), frame->getTexture("crop"));
    // "crop" has replaced "tex0002", which was dropped because no mesh shows it any more.
    EXPECT_EQ(frame->getTextures().getCount(), 1);

    // Deleting: an unknown name is a quiet false; a shown one leaves its meshes untextured.
    clearLog();
    EXPECT_FALSE(frame->deleteTexture("tex0002"));
    EXPECT_EQ(log(), "");
    EXPECT_TRUE(frame->deleteTexture("crop"));
    // The mesh must let go of the texture when it is deleted, or it would draw with a dangling
    // pointer.
    EXPECT_EQ(mesh(*frame, "panel")->getTexture(), nullptr);
    EXPECT_TRUE(logged("warning! DeformableMesh::setTexture(null)\n"));
    EXPECT_TRUE(logged("deleted texture crop\n"));
    EXPECT_EQ(frame->getTextures().getCount(), 0);
}

TEST_F(PictureFrameTest, ClearingAPictureInTheDescriptionDropsItsTexture) {
    ASSERT_EQ(loadFailure(), nullptr);
    PictureFrame* frame = _description.getPictureFrame();
    EXPECT_TRUE(_description.clearTexture("tex0001"));
    EXPECT_EQ(frame->getTexture("tex0001"), nullptr);
    EXPECT_EQ(mesh(*frame, "panel")->getTexture(), nullptr);
    EXPECT_FALSE(_description.clearTexture("tex0001")); // nothing left to drop
}

TEST_F(PictureFrameTest, PictureThatIsNot256SquareIsScaled) {
    writePicture(path("tex0001").c_str(), 512);
    ASSERT_EQ(loadFailure(), nullptr);
    EXPECT_TRUE(logged("Warning! Scaling non 256x256 texture \"tex0001\"\n"));
    GLTexture* texture = _description.getPictureFrame()->getTexture("tex0001");
    ASSERT_NE(texture, nullptr);
    // The size queries below report on whatever texture is bound.
    glBindTexture(GL_TEXTURE_2D, texture->getId());
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
}

TEST_F(PictureFrameTest, RestPoseDrawsTheMeshesWhereTheyAreWithTheirPictureUpright) {
    // No motions: the figure stays in its rest pose.
    PictureFrameDescription bare;
    bare.setName("still");
    bare.setSkeletonFile("figure.skel");
    bare.setMeshFile("figure.mesh");
    bare.addMaterialColor("skin", Color{200, 100, 50, 255});
    bare.addMaterialColor("face", Color{255, 255, 255, 255});
    bare.appendMaterialTexture("face", "tex0001");
    ASSERT_EQ(FigureLoadError::None, bare.load(_system.get(), folder(), PictureFrame::build));
    PictureFrame* frame = bare.getPictureFrame();

    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    frame->update(100.0f, SkinningPasses::fastest());
    frame->render();
    // The panel spans the middle half of the 64 × 64 buffer: red above, blue below, green around it.
    kw::test::OffscreenGL::Pixel top = _gl->readPixel(32, 44);
    // Pixel rows 44 and 20 are y = 0.39 and y = -0.36, inside the panel's -0.5 to 0.5; row 52 is y
    // = 0.64 and lies above it.
    kw::test::OffscreenGL::Pixel bottom = _gl->readPixel(32, 20);
    kw::test::OffscreenGL::Pixel outside = _gl->readPixel(32, 52);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 60);
    EXPECT_GT(bottom.b, 200);
    EXPECT_LT(bottom.r, 60);
    EXPECT_EQ(outside.g, 255);
    // The skin triangle in the lower left corner, lit from the front: its own colour.
    kw::test::OffscreenGL::Pixel skin = _gl->readPixel(2, 2);
    // This colour comes from the description and not from a JPEG, so it can be compared exactly.
    EXPECT_EQ(skin.r, 200);
    EXPECT_EQ(skin.g, 100);
    EXPECT_EQ(skin.b, 50);

    // After a colour change the next frame shows the new colour.
    const unsigned char grey[4] = {60, 60, 60, 255};
    frame->setMaterialColor("skin", grey);
    frame->update(100.02f, SkinningPasses::fastest());
    frame->render();
    EXPECT_EQ(_gl->readPixel(2, 2).r, 60);
    bare.unload();
}

TEST_F(PictureFrameTest, ClipMovesTheVerticesItsBonePulls) {
    ASSERT_EQ(loadFailure(), nullptr);
    PictureFrame* frame = _description.getPictureFrame();
    frame->update(100.0f, SkinningPasses::fastest());
    // The arm (at (0, 0.5, 0)) turned a quarter about Z carries the panel's top right corner from
    // (0.5, 0.5, 0) to (0, 1, 0); the root's corners stay.
    const DeformableMesh::Vertex& moved = mesh(*frame, "panel")->getVertex(2);
    // Seen from the arm's start the corner is at (0.5, 0, 0). The turn makes that (0, 0.5, 0), and
    // adding the start back gives (0, 1, 0). Both clips hold the same turn, so it does not matter
    // which one was picked.
    EXPECT_NEAR(moved._position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(moved._position.y, 1.0f, 1e-3f);
    const DeformableMesh::Vertex& kept = mesh(*frame, "panel")->getVertex(0);
    // Vertex 0 follows the root, and neither clip has a track for the root.
    EXPECT_NEAR(kept._position.x, -0.5f, 1e-3f);
    EXPECT_NEAR(kept._position.y, -0.5f, 1e-3f);
}

} // namespace
} // namespace wv
} // namespace kw
