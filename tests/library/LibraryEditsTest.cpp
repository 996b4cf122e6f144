// The library's own edits keep its tables, lists and current entries in step, and give bare faces a picture.
#include "library/LibraryEdits.h"

#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"

#include <gtest/gtest.h>

#include <string>

using namespace kw;
using namespace kw::wv;

namespace {

// The caller owns the new frame until addPictureFrame or replacePictureFrame accepts it. An empty
// face still adds an entry for FaceMaterial, with no picture name in it, and that is what these
// tests use as a bare face.
PictureFrameDescription* frameNamed(const char* name, const char* face) {
    auto* frame = new PictureFrameDescription();
    frame->setClassName(String("Jiglet"));
    frame->setName(String(name));
    frame->appendMaterialTexture(String(FaceMaterial), String(face));
    return frame;
}

TextureDescription* pictureNamed(const char* name) {
    auto* picture = new TextureDescription();
    picture->setName(String(name));
    return picture;
}

// The result of getMaterialTexture is not looked at, so a frame without a face entry and one whose
// entry is empty both read as "".
std::string faceOf(const PictureFrameDescription* frame) {
    String face;
    frame->getMaterialTexture(String(FaceMaterial), face);
    return face.getText();
}

// Every table entry is in its list once, and the other way round.
void expectInStep(const Library& library) {
    // ASSERT ends only this helper, not the test that called it. As long as the names in a list
    // differ, equal counts also rule out a table entry that the list lacks, so the loops need to
    // walk only the lists.
    ASSERT_EQ(library.instances.getCount(), library.instanceList.getCount());
    ASSERT_EQ(library.textures.getCount(), library.textureList.getCount());
    for (int i = 0; i < library.instanceList.getCount(); ++i) {
        PictureFrameDescription* stored = nullptr;
        // The lookup goes by the entry's present name and then compares pointers, so an entry
        // filed under another name, or a second object of the same name, fails here.
        EXPECT_TRUE(library.instances.get(&library.instanceList[i]->getName(), stored));
        EXPECT_EQ(library.instanceList[i], stored);
    }
    for (int i = 0; i < library.textureList.getCount(); ++i) {
        TextureDescription* stored = nullptr;
        EXPECT_TRUE(library.textures.get(&library.textureList[i]->getName(), stored));
        EXPECT_EQ(library.textureList[i], stored);
    }
}

// Both removals work on one library in turn. The first is taken back and leaves the floor at 2;
// the second is the user's and lowers it to 1. The faces go from "tex0000|tex0001" to "|tex0001"
// and then to "|", so a removal empties just the faces that wore that picture.
TEST(LibraryEditsTest, PicturesComeAndGoFromTableListFacesAndCurrentTogether) {
    Library library;
    TextureDescription* first = pictureNamed("tex0000");
    TextureDescription* second = pictureNamed("tex0001");
    ASSERT_TRUE(addPicture(library, first));
    ASSERT_TRUE(addPicture(library, second));
    // A refused picture stays the caller's, which is why the test deletes the twin itself.
    TextureDescription* twin = pictureNamed("tex0001");
    EXPECT_FALSE(addPicture(library, twin)) << "a second picture of a name would make deleting either take both";
    delete twin;
    ASSERT_TRUE(addPictureFrame(library, frameNamed("inst0000", "tex0000")));
    ASSERT_TRUE(addPictureFrame(library, frameNamed("inst0001", "tex0001")));
    expectInStep(library);
    library.pictureFloor = 2;

    struct Case {
        TextureDescription* picture;
        Removal removal;
        int floor;
        const char* faces;
    };
    library.currentTexture = first;
    for (const Case& c : {Case{first, Removal::TakenBack, 2, "|tex0001"}, Case{second, Removal::ByUser, 1, "|"}}) {
        // Noted before the removal, because the removal clears currentTexture. It is true only in
        // the first round; by the second there is no current picture.
        const bool current = library.currentTexture == c.picture;
        removePicture(library, c.picture, c.removal);
        expectInStep(library);
        EXPECT_EQ(c.floor, library.pictureFloor);
        EXPECT_EQ(c.faces, faceOf(library.instanceList[0]) + "|" + faceOf(library.instanceList[1]));
        if (current) {
            EXPECT_EQ(nullptr, library.currentTexture);
        }
    }
    EXPECT_EQ(0, library.textureList.getCount());
}

TEST(LibraryEditsTest, PictureFramesAreAddedRemovedAndReplacedInTheirPlace) {
    Library library;
    PictureFrameDescription* a = frameNamed("inst0000", "");
    PictureFrameDescription* b = frameNamed("inst0001", "");
    PictureFrameDescription* c = frameNamed("inst0002", "");
    for (PictureFrameDescription* frame : {a, b, c}) ASSERT_TRUE(addPictureFrame(library, frame));
    // The refused twin is kept for a second refusal further down, as a replacement for a frame
    // that has left the library, and is deleted after that.
    PictureFrameDescription* twin = frameNamed("inst0001", "");
    EXPECT_FALSE(addPictureFrame(library, twin));
    library.frameFloor = 3;

    library.currentInstance = b;
    PictureFrameDescription* replacement = frameNamed("inst0001", "tex0003");
    // The replacement has the same name as b, which addPictureFrame would refuse; here the name is
    // free because b gives up its place in the same step.
    ASSERT_TRUE(replacePictureFrame(library, b, replacement));
    expectInStep(library);
    EXPECT_EQ(replacement, library.instanceList[1]) << "the replacement keeps the picture frame's index";
    EXPECT_EQ(replacement, library.currentInstance);
    EXPECT_FALSE(replacePictureFrame(library, b, twin)) << "b is gone";
    delete twin;

    // The user's removal takes the floor from 3 to 2 and moves c from index 2 to 1. Taking c back
    // afterwards leaves the floor at 2.
    removePictureFrame(library, replacement, Removal::ByUser);
    expectInStep(library);
    EXPECT_EQ(nullptr, library.currentInstance);
    EXPECT_EQ(2, library.frameFloor);
    EXPECT_EQ(c, library.instanceList[1]);
    removePictureFrame(library, c, Removal::TakenBack);
    EXPECT_EQ(2, library.frameFloor);
    EXPECT_EQ(a, library.instanceList[0]);
    EXPECT_EQ(1, library.instanceList.getCount());
}

// Frame 1 wears "tex0007", a picture this library does not hold. It still does not count as bare,
// since its face has a name, so only frames 0 and 2 get "tex0002".
TEST(LibraryEditsTest, APictureGoesOnEveryBareFaceAndNoOther) {
    Library library;
    ASSERT_TRUE(addPictureFrame(library, frameNamed("inst0000", "")));
    ASSERT_TRUE(addPictureFrame(library, frameNamed("inst0001", "tex0007")));
    ASSERT_TRUE(addPictureFrame(library, frameNamed("inst0002", "")));
    TextureDescription* picture = pictureNamed("tex0002");
    ASSERT_TRUE(addPicture(library, picture));
    EXPECT_TRUE(hasBareFace(*library.instanceList[0]));

    giveFaceToBareFrames(library, *picture);
    EXPECT_EQ("tex0002", faceOf(library.instanceList[0]));
    EXPECT_EQ("tex0007", faceOf(library.instanceList[1]));
    EXPECT_EQ("tex0002", faceOf(library.instanceList[2]));
    // Unlike giveFaceToBareFrames, wearOnFace also replaces a picture that is already on the face.
    wearOnFace(*library.instanceList[1], *picture);
    EXPECT_EQ("tex0002", faceOf(library.instanceList[1]));
}

} // namespace
