#include "config_tool/ConfigurationTool.h"
#include "library/FileServices.h"
#include "library/LibraryCommit.h"

#include "config_tool/CropPicture.h"
#include "foundation/Path.h"
#include "foundation/Util.h"
#include "image/Image.h"
#include "image/JPEG.h"
#include "image/PictureFile.h"
#include "config_tool/ConfigurationControls.h"
#include "tests/config_tool/ConfigurationToolSupport.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/OrientedPhoto.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

using namespace configtest;
using kw::Util;
using kw::wv::ConfigurationTool;
using kw::wv::Image;
using kw::wv::JPEG;

namespace {

// Controls that are expected to switch on and off together, depending on whether there is a
// current picture frame. An initializer_list at namespace scope keeps its backing array for the
// whole run, so the tests can pass it around freely.
const std::initializer_list<int> PictureFrameItems = {
    IDC_FRAME_CLASS, IDC_FRAME_CLASS_LABEL, IDC_FRAME_DESCRIPTION,  IDC_FRAME_DESCRIPTION_LABEL,
    IDC_DELETE_PICTURE_FRAME, IDC_EMAIL,   IDC_FREQUENCY,          IDC_PLAY_OFTEN,
    IDC_PLAY_SELDOM, IDC_PLAY_TIME,        IDC_SHORT_PLAYTIME,     IDC_LONG_PLAYTIME};
// The same for the current picture. These are kept apart from the frame's controls because a
// library can hold a frame without a picture, or a picture without a frame.
const std::initializer_list<int> PictureItems = {IDC_DELETE_PICTURE, IDC_RESET_PICTURE, IDC_PICTURE_DESCRIPTION,
                                                 IDC_PICTURE_DESCRIPTION_LABEL};

// Writes a patterned JPEG file. Callers use it for photographs whose size and bytes matter, not
// their look.
void writePhoto(const std::string& file, int w, int h) {
    Image photo(w, h);
    unsigned char* p = photo.getPixels();
    for (int i = 0; i < w * h; ++i, p += 4) {
        // The remainder stays within 0 to 250, so it fits a byte. Because 251 does not divide the
        // widths used here, the pattern shifts from row to row: at width 64, row 4 starts at 256 %
        // 251 = 5.
        p[0] = static_cast<unsigned char>(i % 251);
        // The row number, cut to a byte: in a photograph 480 rows high, row 300 is stored as 300 -
        // 256 = 44.
        p[1] = static_cast<unsigned char>(i / w);
        p[2] = 90;
        p[3] = 255;
    }
    // ASSERT_TRUE leaves only this helper, which is why it must return void. The calling test is
    // marked as failed but carries on.
    ASSERT_TRUE(JPEG::save(photo, file.c_str(), 90));
}

// Width and height of a JPEG file; 0 × 0 when it cannot be read.
std::pair<int, int> jpegSize(const std::string& file) {
    // The unique_ptr owns the decoded image. A null result becomes 0 x 0, so a comparison with 256
    // x 256 fails with readable numbers instead of crashing.
    std::unique_ptr<Image> image(JPEG::load(file.c_str()));
    return image ? std::make_pair(image->getWidth(), image->getHeight()) : std::make_pair(0, 0);
}

class ConfigurationToolTest : public kw::test::ScratchTest {
protected:
    ConfigurationToolTest() : ScratchTest("zt-config") {}

    // The base class is set up first, and path() is used only after that. The library gets a
    // subfolder of its own, so a photograph written to path("a.jpg") lies outside it, while file()
    // names things inside it.
    void SetUp() override {
        ScratchTest::SetUp();
        dir = path("library");
        std::filesystem::create_directory(dir);
        view.fields = {{IDC_FRAME_DESCRIPTION, ""}, {IDC_PICTURE_DESCRIPTION, ""}};
        library.workingDirectory = String(dir.c_str());
        // The callback captures the fixture and reads the tool member when it is called, not here.
        // That lets select() hand the finished tool to the selector, although the member is still
        // being assigned on this line.
        tool = std::make_unique<ConfigurationTool>(library, files, view, [this](int index) { select(index); });
        // The part lists matter to the tests: Jiglet has two colours and Gold Frame three, which
        // decides how many colour buttons are shown, and the order of the parts decides which
        // button each one gets.
        addClass(library, makeClass("Jiglet", {"body", "arms"}));
        addClass(library, makeClass("Gold Frame", {"frame", "rim", "back"}));
        // A fixed seed makes the random colours the same in each run.
        Util::seedRandom(7);
    }

    // Runs in the reverse order of SetUp: the tool goes first, because it was built on the library
    // whose contents are released next, and the scratch folder is handled last.
    void TearDown() override {
        tool.reset();
        releaseLibrary(library);
        ScratchTest::TearDown();
    }

    // The program's own selection, with the tool as the dialog's side of it.
    void select(int index) { kw::wv::PictureFrameSelector(library, preview, true, tool.get()).select(index); }

    // The tool as its run mode opens it.
    void open() {
        // The cropper and the preview are connected before anything is selected, so that the first
        // selections already reach them.
        tool->setCropper(&cropper);
        tool->setPreview(&preview);
        // The picture is selected before the frame, so the frame's own picture has the last word.
        // With a first frame whose face is tex0001, the current picture after open() is the second
        // one, not the first; the test for deleting a picture relies on this.
        tool->selectPicture(0);
        select(library.currentIndex);
        tool->updateControls();
        // Refreshing the command controls is a step of its own. Tests that check enabled controls
        // or arrows after adding or deleting something call it again first.
        tool->refreshCommandControls();
    }

    // Names as the tool writes them (forward slashes on every system).
    std::string file(const char* name) const { return canonical(dir + "/" + name); }
    static std::string canonical(const std::string& name) { return kw::Path(name.c_str()).getText(); }

    std::string dir;
    Library library;
    kw::wv::FileServices files;
    RecordingView view;
    RecordingCropper cropper;
    RecordingPreview preview;
    // Declared last, so that even without TearDown it would be destroyed before the library, the
    // view, the cropper and the preview it was given.
    std::unique_ptr<ConfigurationTool> tool;
};

// Needs no tool and no fixture, since the three functions are static. The library is therefore
// released by hand at the end.
TEST(ConfigurationToolNames, CountersAndFreeNames) {
    EXPECT_STREQ("0 of 0", ConfigurationTool::counterText(0, 0).getText());
    EXPECT_STREQ("3 of 12", ConfigurationTool::counterText(3, 12).getText());

    Library library;
    EXPECT_STREQ("inst0000", ConfigurationTool::makeUniqueInstanceName(library).getText());
    addClass(library, makeClass("Jiglet", {}));
    addInstance(library, "Jiglet", "inst0000");
    // Leaves a gap at 0001. A name made from the number of frames would be inst0002 here, which is
    // taken; the search has to return the first free one.
    addInstance(library, "Jiglet", "inst0002");
    addTexture(library, "tex0000", "");
    EXPECT_STREQ("inst0001", ConfigurationTool::makeUniqueInstanceName(library).getText());
    // Pictures are numbered apart from frames: only tex0000 is taken, so tex0001 is free whatever
    // the frames are called.
    EXPECT_STREQ("tex0001", ConfigurationTool::makeUniqueTextureName(library).getText());
    releaseLibrary(library);
}

// Two classes exist but there is no frame and no picture, so the counters, the controls, the
// arrows, the colour buttons and the cropper must all show the empty state.
TEST_F(ConfigurationToolTest, EmptyLibraryShowsNothingAndDisablesEverything) {
    open();
    EXPECT_EQ("0 of 0", view.texts[IDC_FRAME_COUNTER]);
    EXPECT_EQ("0 of 0", view.texts[IDC_PICTURE_COUNTER]);
    EXPECT_TRUE(view.allEnabled(PictureFrameItems, false));
    EXPECT_TRUE(view.allEnabled(PictureItems, false));
    EXPECT_FALSE(view.frameArrows);
    EXPECT_FALSE(view.pictureArrows);
    EXPECT_EQ("", view.frameClass);
    for (const ColorButtonState& button : view.colorButtons) EXPECT_FALSE(button.shown);
    EXPECT_TRUE(cropper.cleared);
    EXPECT_EQ((Color{255, 255, 255, 255}), cropper.clearColor);
    EXPECT_FALSE(cropper.editable);
    // With no frame to take the values, sliders the user has moved must spring back to the middle:
    // 3 and 97 both become 50 at the next poll.
    view.trackbars[IDC_FREQUENCY] = 3;
    view.trackbars[IDC_PLAY_TIME] = 97;
    tool->pollTrackbars();
    EXPECT_EQ(50, view.trackbars[IDC_FREQUENCY]);
    EXPECT_EQ(50, view.trackbars[IDC_PLAY_TIME]);
}

TEST_F(ConfigurationToolTest, FirstPictureFrameIsAJigletWithRandomColoursAndTheCurrentPicture) {
    addTexture(library, "tex0000", "");
    open();
    // Seeds, draws six numbers and seeds again, so that the tool will draw the same six: two parts
    // with three draws each. This comes after open(), so nothing drawn there can shift the
    // sequence.
    Util::seedRandom(11);
    int expected[6];
    for (int& v : expected) v = Util::random(0, 255);
    Util::seedRandom(11);

    tool->newPictureFrame();
    tool->refreshCommandControls();

    ASSERT_EQ(1, library.instanceList.getCount());
    PictureFrameDescription* frame = library.instanceList[0];
    // The new frame must also become the current one, because the fields, sliders and buttons
    // checked below are filled from it.
    EXPECT_EQ(frame, library.currentInstance);
    EXPECT_STREQ("inst0000", frame->getName().getText());
    EXPECT_STREQ("Jiglet", frame->getClassName().getText());
    EXPECT_STREQ("None (0)", frame->getComment().getText());
    EXPECT_EQ("None (0)", view.texts[IDC_FRAME_DESCRIPTION]);
    Color body;
    Color arms;
    ASSERT_TRUE(frame->getMaterialColor(String("body"), body));
    ASSERT_TRUE(frame->getMaterialColor(String("arms"), arms));
    // Each colour takes three draws: blue, green, red.
    EXPECT_EQ((Color{uint8_t(expected[2]), uint8_t(expected[1]), uint8_t(expected[0]), 255}), body);
    // arms is the second part, so it uses draws 3 to 5 in the same reversed order.
    EXPECT_EQ((Color{uint8_t(expected[5]), uint8_t(expected[4]), uint8_t(expected[3]), 255}), arms);
    String face;
    EXPECT_TRUE(frame->getMaterialTexture(String("face"), face));
    // The picture that was current when the frame was made is put on its face.
    EXPECT_STREQ("tex0000", face.getText());

    EXPECT_EQ("1 of 1", view.texts[IDC_FRAME_COUNTER]);
    EXPECT_EQ(50, view.trackbars[IDC_FREQUENCY]);
    EXPECT_EQ(50, view.trackbars[IDC_PLAY_TIME]);
    EXPECT_EQ("Jiglet", view.frameClass);
    EXPECT_TRUE(view.allEnabled(PictureFrameItems, true));
    EXPECT_FALSE(view.frameArrows);
    EXPECT_TRUE(view.colorButtons[0].shown && view.colorButtons[1].shown);
    EXPECT_EQ("body", view.colorButtons[0].name);
    EXPECT_EQ(body, view.colorButtons[0].color);
    EXPECT_EQ("arms", view.texts[IDC_COLOR_LABEL_FIRST + 1]);
    // Jiglet has two parts, so buttons 2 to 5 and their labels must be hidden, not left over from
    // another class.
    for (int i = 2; i < 6; ++i) {
        EXPECT_FALSE(view.colorButtons[i].shown) << i;
        EXPECT_FALSE(view.shown[IDC_COLOR_LABEL_FIRST + i]) << i;
    }
}

TEST_F(ConfigurationToolTest, NewPictureFrameModelFallsBackToAnyClassOrTheCurrentFrame) {
    // Takes away the two classes from SetUp, so that there is nothing to build a frame from. The
    // library can still be filled again afterwards, as this test does, and TearDown releases it
    // once more.
    releaseLibrary(library);
    open();
    tool->newPictureFrame();
    EXPECT_EQ(0, library.instanceList.getCount());
    // Compares the whole log, so the warning must be the only thing written up to here.
    EXPECT_EQ("Warning! There isn't anything to make a picture frame out of!", log());

    // Eight parts for six buttons: a to f are shown, with f on button 5, and g and h get none. As
    // the only class, it is also chosen although it is not Jiglet.
    addClass(library, makeClass("Gold Frame", {"a", "b", "c", "d", "e", "f", "g", "h"}));
    tool->newPictureFrame();
    ASSERT_EQ(1, library.instanceList.getCount());
    EXPECT_STREQ("Gold Frame", library.currentInstance->getClassName().getText());
    for (const ColorButtonState& button : view.colorButtons) EXPECT_TRUE(button.shown);
    EXPECT_EQ("f", view.colorButtons[5].name);

    // A second one follows the current frame's class; its comment counts the frames before it.
    tool->newPictureFrame();
    ASSERT_EQ(2, library.instanceList.getCount());
    EXPECT_STREQ("inst0001", library.currentInstance->getName().getText());
    EXPECT_STREQ("Gold Frame", library.currentInstance->getClassName().getText());
    EXPECT_STREQ("None (1)", library.currentInstance->getComment().getText());
    EXPECT_EQ("2 of 2", view.texts[IDC_FRAME_COUNTER]);
    EXPECT_TRUE(view.frameArrows);
}

TEST_F(ConfigurationToolTest, WithEveryNameTakenNothingIsMadeUnderAnotherOnesName) {
    writePhoto(path("a.jpg"), 32, 32);
    // Uses up all 10000 four-digit names, 0000 to 9999, for both frames and pictures. The search
    // then has nothing free to return, and adding must fail without replacing an existing entry.
    for (int i = 0; i < 10000; ++i) {
        // The names are 8 characters long, so with the terminating zero they need 9 of the 16
        // bytes.
        char name[16];
        std::snprintf(name, sizeof name, "inst%04d", i);
        addInstance(library, "Jiglet", name);
        std::snprintf(name, sizeof name, "tex%04d", i);
        addTexture(library, name, "");
    }
    open();
    view.chosenFile = path("a.jpg");

    tool->newPictureFrame();
    tool->newPicture();

    // The list and the table by name are counted separately, because an entry added to just one of
    // them would leave the two out of step.
    EXPECT_EQ(10000, library.instanceList.getCount());
    EXPECT_EQ(10000, library.instances.getCount());
    EXPECT_EQ(10000, library.textureList.getCount());
    EXPECT_TRUE(logged("Couldn't add instance \"inst9999\"\n"));
    EXPECT_TRUE(logged("Couldn't add texture \"tex9999\"\n"));
    // The failed picture must not leave a texture file behind under a name that belongs to another
    // picture.
    EXPECT_FALSE(std::filesystem::exists(file("tex9999")));
}

TEST_F(ConfigurationToolTest, DeletingAPictureFrameAsksFirstAndSelectsThePreviousOne) {
    addInstance(library, "Jiglet", "inst0000");
    addInstance(library, "Jiglet", "inst0001");
    addInstance(library, "Jiglet", "inst0002");
    open();
    PictureFrameDescription* first = library.currentInstance;

    // The first round answers no: the question is recorded and all three frames stay.
    view.answers = {false};
    tool->deletePictureFrame();
    EXPECT_EQ(3, library.instanceList.getCount());
    ASSERT_EQ(1u, view.boxes.size());
    EXPECT_EQ("question: Do you want to delete this picture frame? / Are you sure?", view.boxes[0]);

    view.answers = {true};
    // A copy of the name, taken before the call. Once the frame is deleted, the pointer in first
    // must not be used again.
    const String firstName = first->getName();
    tool->deletePictureFrame();
    ASSERT_EQ(2, library.instanceList.getCount());
    EXPECT_FALSE(library.instances.containsKey(&firstName));
    // The deleted frame was at index 0, so the one before it is found by wrapping round to the
    // end: index 1 of the two that remain, shown as "2 of 2".
    EXPECT_EQ(library.instanceList[1], library.currentInstance);
    EXPECT_EQ("2 of 2", view.texts[IDC_FRAME_COUNTER]);

    // One answer for each of the two calls. The second call removes the last frame, after which
    // there must be no current frame at all.
    view.answers = {true, true};
    tool->deletePictureFrame();
    tool->deletePictureFrame();
    tool->refreshCommandControls();
    EXPECT_EQ(0, library.instances.getCount());
    EXPECT_EQ(nullptr, library.currentInstance);
    EXPECT_EQ("0 of 0", view.texts[IDC_FRAME_COUNTER]);
    EXPECT_TRUE(view.allEnabled(PictureFrameItems, false));
    EXPECT_FALSE(view.frameArrows);
}

TEST_F(ConfigurationToolTest, ClassChangeKeepsTheUsersPartAndTakesTheNewClassColours) {
    addTexture(library, "tex0000", "");
    PictureFrameDescription* frame = addInstance(library, "Jiglet", "inst0000");
    // Values that a newly made frame would not have, so the checks below can tell keeping them
    // from setting defaults. The colour is given to body, a part that Gold Frame does not have.
    frame->setComment(String("Grandma"));
    frame->setFrequency(80);
    frame->setTime(10);
    frame->setMaterialTexture(String("face"), String("tex0000"));
    frame->setMaterialColor(String("body"), Color{1, 2, 3, 255});
    open();

    tool->changeClass(String("Gold Frame"));

    PictureFrameDescription* changed = library.currentInstance;
    ASSERT_NE(nullptr, changed);
    // Changing the class puts a frame in the old one's place, so the list, the table by name and
    // the current frame must all point to the same object. A stale pointer in one of them would
    // refer to the frame that was replaced.
    EXPECT_EQ(changed, library.instanceList[0]);
    PictureFrameDescription* stored = nullptr;
    ASSERT_TRUE(library.instances.get("inst0000", stored));
    EXPECT_EQ(changed, stored);
    EXPECT_STREQ("Gold Frame", changed->getClassName().getText());
    EXPECT_STREQ("Grandma", changed->getComment().getText());
    EXPECT_EQ(80, changed->getFrequency());
    EXPECT_EQ(10, changed->getTime());
    String face;
    ASSERT_TRUE(changed->getMaterialTexture(String("face"), face));
    EXPECT_STREQ("tex0000", face.getText());
    Color rim;
    ASSERT_TRUE(changed->getMaterialColor(String("rim"), rim));
    // The class's own colour for its second part, not a random one as a new frame gets. Another
    // test expects the same value for arms, the second part of Jiglet.
    EXPECT_EQ((Color{20, 21, 3, 255}), rim);
    EXPECT_EQ("Gold Frame", view.frameClass);
    EXPECT_EQ("rim", view.colorButtons[1].name);
    EXPECT_TRUE(view.colorButtons[2].shown);
    EXPECT_EQ("add inst0000", preview.calls.back());

    // Emptied so that only the next two calls count. Choosing the class the frame already has, or
    // one that does not exist, must neither touch the preview nor replace the frame; the unknown
    // name is logged.
    preview.calls.clear();
    tool->changeClass(String("Gold Frame"));
    tool->changeClass(String("Silver Frame"));
    EXPECT_TRUE(preview.calls.empty());
    EXPECT_EQ(changed, library.currentInstance);
    EXPECT_TRUE(logged("Couldn't find class \"Silver Frame\"\n"));
}

// The cropper only says that a picture could not be read; the tool tells the user, once, whichever file it was.
TEST_F(ConfigurationToolTest, APictureThatCannotBeReadIsToldOnceByTheTool) {
    kw::test::writeFile(file("photo.jpg"), "not a photograph");
    addTexture(library, "tex0000", file("photo.jpg").c_str());
    addTexture(library, "tex0001", "");
    // Makes the recording cropper report failure, so the message comes from the tool's own
    // reaction.
    cropper.unreadable = true;
    open();
    // open() selects a picture directly and then goes through the frame selection, yet the user
    // must see only one message.
    ASSERT_EQ(1u, view.boxes.size());
    EXPECT_EQ("information: Can't load image \"" + file("photo.jpg") + "\" / Can't load image!", view.boxes[0]);

    tool->movePicture(1);
    ASSERT_EQ(2u, view.boxes.size());
    // This picture has no source, so the tool falls back to the texture file, and the message has
    // to name that file instead.
    EXPECT_EQ("information: Can't load image \"" + file("tex0001") + "\" / Can't load image!", view.boxes[1]);
}

TEST_F(ConfigurationToolTest, NewPictureCopiesThePhotographAndWritesALetterboxedTexture) {
    std::filesystem::create_directory(path("photos"));
    const std::string photo = path("photos") + "/holiday.jpg";
    // The shape of 4:3 makes the expected crop easy to follow: a tenth is cut off on each side,
    // giving 640 / 10 = 64 to 576 across and 480 / 10 = 48 to 432 down.
    writePhoto(photo, 640, 480);
    addInstance(library, "Jiglet", "inst0000");
    open();
    view.chosenFile = photo;

    tool->newPicture();
    tool->refreshCommandControls();

    ASSERT_EQ(1, library.textureList.getCount());
    TextureDescription* texture = library.textureList[0];
    EXPECT_EQ(texture, library.currentTexture);
    EXPECT_STREQ("tex0000", texture->getName().getText());
    EXPECT_STREQ("None (0)", texture->getComment().getText());
    EXPECT_EQ(file("images/image000.jpg"), texture->getSource().getText());
    // Compares bytes, so the copy must be the photograph itself and not a JPEG encoded a second
    // time.
    EXPECT_EQ(kw::test::readFile(photo), kw::test::readFile(file("images/image000.jpg")));
    EXPECT_EQ((std::vector<int>{64, 48, 576, 432}),
              (std::vector<int>{texture->getX1(), texture->getY1(), texture->getX2(), texture->getY2()}));
    EXPECT_EQ(std::make_pair(256, 256), jpegSize(file("tex0000")));
    EXPECT_EQ(canonical(path("photos")), view.pictureDirectory);
    EXPECT_TRUE(logged("Saving image \"tex0000\"\n"));

    // The cropper shows the copy, editable, with the default crop; the frame wears the picture.
    EXPECT_TRUE(cropper.loads.empty());
    EXPECT_EQ(std::vector<std::string>{file("images/image000.jpg")}, cropper.shows);
    EXPECT_TRUE(cropper.editable);
    EXPECT_EQ(64, cropper.crop[0]);
    EXPECT_EQ(432, cropper.crop[3]);
    EXPECT_EQ("1 of 1", view.texts[IDC_PICTURE_COUNTER]);
    EXPECT_EQ("", view.texts[IDC_PICTURE_NOTICE]);
    String face;
    library.currentInstance->getMaterialTexture(String("face"), face);
    EXPECT_STREQ("tex0000", face.getText());
    EXPECT_TRUE(view.allEnabled(PictureItems, true));

    // The next dialog starts where this photograph came from.
    view.chosenFile.clear();
    tool->newPicture();
    EXPECT_EQ(canonical(path("photos")), view.initialDirectory);
    EXPECT_EQ(1, library.textureList.getCount());
}

// A picture file no description names (a deleted picture, or one whose save never happened) keeps its name.
TEST_F(ConfigurationToolTest, NewPictureNeverTakesTheNameOfAPictureFileOnDisk) {
    const std::string photo = path("holiday.jpg");
    writePhoto(photo, 640, 480);
    // No description in the library uses tex0000, so a search of the library alone would hand out
    // that name and overwrite the file. The disk has to be checked too, which moves the new
    // picture on to tex0001.
    kw::test::writeFile(file("tex0000"), "a picture of an unfinished save");
    open();
    view.chosenFile = photo;

    tool->newPicture();
    ASSERT_EQ(1, library.textureList.getCount());
    EXPECT_STREQ("tex0001", library.textureList[0]->getName().getText());
    EXPECT_EQ("a picture of an unfinished save", kw::test::readFile(file("tex0000")));
    EXPECT_EQ(std::make_pair(256, 256), jpegSize(file("tex0001")));
    // The temporary file beside the texture must be gone once the save is complete.
    EXPECT_FALSE(std::filesystem::exists(file("tex0001.tmp")));
}

// A photograph larger than the cropper needs is read once, reduced: the first texture is the cropper's display
// picture, and the default crop, kept in the photograph's own pixels, lands on the same part of the decoding.
TEST_F(ConfigurationToolTest, NewPictureReadsThePhotographOnceForTheTextureAndTheCropper) {
    const int w = 2048;
    const int h = 1536;
    Image photo(w, h);
    unsigned char* p = photo.getPixels();
    for (int i = 0; i < w * h; ++i, p += 4) {
        // Red rises from 0 at the left edge to 2047 * 255 / 2047 = 255 at the right, so a pixel's
        // red tells how far across the photograph it came from. Green and blue stay constant.
        p[0] = static_cast<unsigned char>(i % w * 255 / (w - 1));
        p[1] = 90;
        p[2] = 30;
        p[3] = 255;
    }
    ASSERT_TRUE(JPEG::save(photo, path("wide.jpg").c_str(), 90));
    open();
    view.chosenFile = path("wide.jpg");

    tool->newPicture();

    EXPECT_TRUE(cropper.loads.empty());
    ASSERT_EQ(std::vector<std::string>{file("images/image000.jpg")}, cropper.shows);
    const kw::wv::CropPicture& shown = cropper.shown;
    EXPECT_TRUE(shown.isFor(256, 256));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(shown.getFullWidth(), shown.getFullHeight()));
    // A tenth and nine tenths of each side, rounded down: 204.8 gives 204, 1843.2 gives 1843,
    // 153.6 gives 153 and 1382.4 gives 1382. These are pixels of the full photograph, although it
    // was decoded smaller.
    EXPECT_EQ((std::vector<int>{204, 153, 1843, 1382}), (std::vector<int>(cropper.crop, cropper.crop + 4)));

    // Letterboxed: 256 x 192 of picture between black bands of 32 rows.
    std::unique_ptr<Image> texture(JPEG::load(file("tex0000").c_str()));
    ASSERT_TRUE(texture);
    kw::Color band, middle;
    // Row 12 lies inside the upper black band of 32 rows. The sum may be a little above zero
    // because JPEG does not keep black exactly.
    texture->getPixel(128, 12, band);
    texture->getPixel(128, 128, middle);
    EXPECT_LT(band.r + band.g + band.b, 12);
    // Half way across, red should be about half of 255. The tolerance of 6 covers scaling and JPEG
    // loss.
    EXPECT_NEAR(middle.r, 128, 6);
    EXPECT_NEAR(middle.g, 90, 6);

    // The photograph was decoded at 7/8 of its size, and the crop still spans x = 204 ... 1843 of it: red from a
    // tenth to nine tenths of the way across.
    const kw::wv::CropSquare square = shown.squareOf(204, 153, 1843, 1382);
    std::unique_ptr<Image> cropped(shown.crop(square));
    // From 204 to 1843 inclusive is 1640 pixels; at 7/8 of the size that is 1435. Rounding on the
    // reduced picture can shift the edges, hence the tolerance of 8.
    ASSERT_NEAR(cropped->getWidth(), 1640 * 7 / 8, 8);
    kw::Color left, right;
    cropped->getPixel(0, cropped->getHeight() / 2, left);
    cropped->getPixel(cropped->getWidth() - 1, cropped->getHeight() / 2, right);
    EXPECT_NEAR(left.r, 25, 6);
    EXPECT_NEAR(right.r, 229, 6);
    // Converting the square back must return to the photograph's own pixels. A missing scale
    // factor would give about 178 instead of 204 for the left edge, well outside the tolerance.
    int x1, y1, x2, y2;
    shown.cornersOf(square, x1, y1, x2, y2);
    EXPECT_NEAR(x1, 204, 8);
    EXPECT_NEAR(x2, 1843, 8);
}

TEST_F(ConfigurationToolTest, NewPictureThatIsNoJPEGIsReportedAndMakesNothing) {
    kw::test::writeFile(path("notes.jpg"), "not a picture");
    open();
    view.chosenFile = path("notes.jpg");
    tool->newPicture();
    EXPECT_EQ(0, library.textures.getCount());
    ASSERT_EQ(1u, view.boxes.size());
    // The message gives only the file's name, without its folder.
    EXPECT_EQ("information: Can't load image \"notes.jpg\" / Ooops", view.boxes[0]);
    EXPECT_FALSE(std::filesystem::exists(file("tex0000")));
}

TEST_F(ConfigurationToolTest, PicturesAreSelectedCyclicallyAndFromTheirTextureWithoutTheOriginal) {
    writePhoto(path("a.jpg"), 64, 64);
    for (const char* name : {"tex0000", "tex0001", "tex0002", "tex0003", "tex0004"}) {
        addTexture(library, name, path("a.jpg").c_str());
    }
    // One picture loses its original. The last one is chosen so that stepping back from the first
    // reaches it by wrapping round.
    library.textureList[4]->setSource(String("gone.jpg"));
    open();
    ASSERT_EQ(library.textureList[0], library.currentTexture);
    EXPECT_EQ("1 of 5", view.texts[IDC_PICTURE_COUNTER]);

    // An index outside the list wraps: with five pictures, -1 becomes 4 and, further down, 5
    // becomes 0.
    tool->selectPicture(-1);
    EXPECT_EQ(library.textureList[4], library.currentTexture);
    EXPECT_EQ("5 of 5", view.texts[IDC_PICTURE_COUNTER]);
    EXPECT_EQ(file("tex0004"), cropper.loads.back());
    EXPECT_FALSE(cropper.editable);
    // The crop covers the whole 256 x 256 texture, whose last column is 255, because the texture
    // is the result of cropping and there is nothing further out to choose.
    EXPECT_EQ(255, cropper.crop[2]);
    EXPECT_EQ("You can't edit the picture because you don't have the original", view.texts[IDC_PICTURE_NOTICE]);
    EXPECT_TRUE(logged("using texture file \"tex0004\"\n"));

    tool->selectPicture(5);
    EXPECT_EQ(library.textureList[0], library.currentTexture);
    EXPECT_EQ("1 of 5", view.texts[IDC_PICTURE_COUNTER]);
    EXPECT_TRUE(cropper.editable);
    // The notice must be cleared again, or it would go on showing for a picture that can be
    // edited.
    EXPECT_EQ("", view.texts[IDC_PICTURE_NOTICE]);

    // The picture already shown is not loaded again, but what the user did to it is kept.
    const size_t loads = cropper.loads.size();
    view.fields[IDC_PICTURE_DESCRIPTION] = "Beach";
    cropper.changed = true;
    // Stands for the user dragging the crop. Selecting the same picture again must store the crop
    // and the typed description, and clear the changed flag so that the crop is not stored twice.
    cropper.setCrop(5, 6, 25, 26);
    tool->selectPicture(0);
    EXPECT_EQ(loads, cropper.loads.size());
    EXPECT_STREQ("Beach", library.currentTexture->getComment().getText());
    EXPECT_EQ(25, library.currentTexture->getX2());
    EXPECT_FALSE(cropper.changed);
}

TEST_F(ConfigurationToolTest, DeletingAPictureHandsEveryBareFaceTheNextOneAndKeepsItsFile) {
    kw::test::writeFile(file("tex0001"), "texture bytes");
    addTexture(library, "tex0000", "");
    addTexture(library, "tex0001", "");
    PictureFrameDescription* a = addInstance(library, "Jiglet", "inst0000");
    PictureFrameDescription* b = addInstance(library, "Gold Frame", "inst0001");
    // Both frames wear the second picture, and only the first of them is selected, so the test
    // shows that the deletion also reaches frames that are not on screen.
    a->setMaterialTexture(String("face"), String("tex0001"));
    b->setMaterialTexture(String("face"), String("tex0001"));
    open();
    ASSERT_EQ(library.textureList[1], library.currentTexture);

    view.answers = {true};
    tool->deletePicture();

    EXPECT_EQ("question: Do you want to delete this Picture? / Are you sure?", view.boxes.back());
    ASSERT_EQ(1, library.textureList.getCount());
    EXPECT_EQ(library.textureList[0], library.currentTexture);
    EXPECT_EQ("1 of 1", view.texts[IDC_PICTURE_COUNTER]);
    for (PictureFrameDescription* frame : {a, b}) {
        String face;
        frame->getMaterialTexture(String("face"), face);
        EXPECT_STREQ("tex0000", face.getText());
    }
    // Only the description is deleted. The file on disk stays as it was.
    EXPECT_EQ("texture bytes", kw::test::readFile(file("tex0001")));

    // Deleting the last picture leaves nothing to move on to: the current picture is null and its
    // controls are disabled.
    view.answers = {true};
    tool->deletePicture();
    tool->refreshCommandControls();
    EXPECT_EQ(nullptr, library.currentTexture);
    EXPECT_EQ("0 of 0", view.texts[IDC_PICTURE_COUNTER]);
    EXPECT_TRUE(view.allEnabled(PictureItems, false));
}

TEST_F(ConfigurationToolTest, CroppedImagesBecomeTheCurrentPicturesTexture) {
    writePhoto(path("a.jpg"), 64, 64);
    addTexture(library, "tex0000", path("a.jpg").c_str());
    addInstance(library, "Jiglet", "inst0000")->setMaterialTexture(String("face"), String("tex0000"));
    open();
    Image square(205, 205);

    // False means the cropper has no new crop to save, so no file may be written even though an
    // image is passed.
    tool->imageCropped(false, &square);
    EXPECT_FALSE(std::filesystem::exists(file("tex0000")));

    tool->imageCropped(true, &square);
    // The square of 205 pixels is scaled to the texture size, and the preview receives the scaled
    // image.
    EXPECT_EQ(std::make_pair(256, 256), jpegSize(file("tex0000")));
    EXPECT_EQ("image inst0000 face tex0000 256x256", preview.calls.back());

    // A working directory that went away: the failure is logged; the new crop the user dragged is not recorded
    // (the file still shows the old one) and the user is told.
    TextureDescription* picture = library.currentTexture;
    // Copied before the failure, to compare with what the picture holds after done().
    const std::vector<int> kept{picture->getX1(), picture->getY1(), picture->getX2(), picture->getY2()};
    // Without its folder the texture cannot be written, which forces the save to fail.
    std::filesystem::remove_all(dir);
    cropper.changed = true;
    cropper.setCrop(1, 2, 33, 34);
    const size_t calls = preview.calls.size();
    tool->imageCropped(true, &square);
    EXPECT_TRUE(logged("Error! Can't save newly cropped texture \"tex0000\"\n"));
    // The flag has to be cleared on failure as well. Otherwise done() below would store the crop
    // 1, 2, 33, 34 for a texture that still shows the old one.
    EXPECT_FALSE(cropper.changed);
    EXPECT_EQ(calls, preview.calls.size()) << "the preview shows a crop that is not saved";
    ASSERT_FALSE(view.boxes.empty());
    // rfind with position 0 tests only whether the text starts with these words. The reason after
    // the colon may differ between systems, so it is not compared.
    EXPECT_EQ(view.boxes.back().rfind("error: The new crop of the picture could not be saved: ", 0), 0u)
        << view.boxes.back();
    tool->done();
    EXPECT_EQ(kept, (std::vector<int>{picture->getX1(), picture->getY1(), picture->getX2(), picture->getY2()}));
}

// A photograph that cannot be copied into the library makes no picture: none that names the original outside
// the library, and the user is told why.
TEST_F(ConfigurationToolTest, NewPictureThatCannotBeCopiedSaysSoAndKeepsNothing) {
    const std::string photo = path("holiday.jpg");
    writePhoto(photo, 64, 48);
    // A plain file with the folder's name keeps the folder from being created, so the copy has to
    // fail.
    kw::test::writeFile(file("images"), "a file where the pictures' folder belongs");
    addInstance(library, "Jiglet", "inst0000");
    open();
    view.chosenFile = photo;

    tool->newPicture();
    // Both the list and the table are checked, and then the texture file, since a half-made
    // picture could remain in any of the three.
    EXPECT_EQ(0, library.textureList.getCount());
    EXPECT_EQ(0, library.textures.getCount());
    EXPECT_FALSE(std::filesystem::exists(file("tex0000")));
    ASSERT_FALSE(view.boxes.empty());
    EXPECT_EQ(view.boxes.back().rfind("error: The picture could not be added to your picture frames: ", 0), 0u)
        << view.boxes.back();
}

// The tool's end: a save that fails is told with its reason and asked about; the tool closes only once saved or
// when the user chooses to leave without saving.
TEST_F(ConfigurationToolTest, AFailedSaveKeepsTheToolOpenUntilSavedOrLeft) {
    using kw::wv::SaveAnswer;
    using kw::wv::SaveResult;
    // failures is how many saves fail before one succeeds, answers what the user picks after each
    // failure, and saves how many attempts are expected.
    struct Case {
        const char* name;
        int failures;
        std::vector<SaveAnswer> answers;
        bool closes;
        int saves;
    };
    const Case cases[] = {
        {"saved at once", 0, {}, true, 1},
        {"saved on the second try", 1, {SaveAnswer::TryAgain}, true, 2},
        {"back to the tool", 3, {SaveAnswer::TryAgain, SaveAnswer::BackToTool}, false, 2},
        {"left without saving", 3, {SaveAnswer::LeaveUnsaved}, true, 1},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.boxes.clear();
        view.saveAnswers.assign(c.answers.begin(), c.answers.end());
        int saves = 0;
        // The first c.failures calls fail and later ones succeed. With failures at 1 and the
        // answer TryAgain, call 1 fails, call 2 succeeds and the tool closes after two saves.
        const bool closes = tool->finish([&] {
            return ++saves <= c.failures ? SaveResult::failed(kw::FileFault::InUse, "instances.cfg") : SaveResult();
        });
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(saves, c.saves);
        // One message for each failed attempt. "back to the tool" could fail three times but stops
        // after two saves, so min(2, 3) = 2 messages; "saved on the second try" gives min(2, 1) =
        // 1.
        ASSERT_EQ(view.boxes.size(), static_cast<size_t>(c.failures == 0 ? 0 : std::min(c.saves, c.failures)));
        for (const std::string& box : view.boxes) {
            EXPECT_NE(box.find("could not be saved: \"instances.cfg\" is in use by another program."),
                      std::string::npos)
                << box;
        }
    }
    // A library that could not be read is never saved over; the user hears at "Done" that the changes are not kept.
    view.boxes.clear();
    // A reason that is not empty marks the library as read-only. finish() must then return true
    // without calling the save function, as the count of 0 shows.
    library.readOnlyReason = String("held");
    int saves = 0;
    EXPECT_TRUE(tool->finish([&] {
        ++saves;
        return SaveResult();
    }));
    EXPECT_EQ(saves, 0);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_NE(view.boxes[0].find("Your changes were not saved"), std::string::npos) << view.boxes[0];
}

TEST_F(ConfigurationToolTest, ArrowsCycleAndPutTheNewPictureOnTheFrame) {
    for (const char* name : {"tex0000", "tex0001", "tex0002"}) addTexture(library, name, "");
    addInstance(library, "Jiglet", "inst0000")->setMaterialTexture(String("face"), String("tex0000"));
    addInstance(library, "Jiglet", "inst0001");
    open();
    ASSERT_TRUE(view.pictureArrows);
    ASSERT_TRUE(view.frameArrows);

    // One step back from the first of three pictures wraps to the third. The arrow does more than
    // browse: the current frame's face changes with it.
    tool->movePicture(-1);
    EXPECT_EQ("3 of 3", view.texts[IDC_PICTURE_COUNTER]);
    String face;
    ASSERT_TRUE(library.instanceList[0]->getMaterialTexture(String("face"), face));
    EXPECT_STREQ("tex0002", face.getText());
    EXPECT_TRUE(logged("********************  tex0002\n"));

    // What was typed for the frame shown stays with it when the arrow moves on.
    view.fields[IDC_FRAME_DESCRIPTION] = "Typed";
    tool->movePictureFrame(1);
    EXPECT_STREQ("Typed", library.instanceList[0]->getComment().getText());
    EXPECT_EQ("2 of 2", view.texts[IDC_FRAME_COUNTER]);
    // With two frames, one step on from the second wraps back to the first.
    tool->movePictureFrame(1);
    EXPECT_EQ(library.instanceList[0], library.currentInstance);
    EXPECT_EQ("1 of 2", view.texts[IDC_FRAME_COUNTER]);
}

TEST_F(ConfigurationToolTest, ChosenColoursAreOpaqueAndReachTheFrame) {
    addInstance(library, "Jiglet", "inst0000");
    open();
    // Transparent on purpose: the colour that reaches the frame must have its alpha set to 255.
    view.chooserColor = Color{9, 8, 7, 0};

    // The chooser has not been told to accept yet, so this is a cancelled choice, and arms keeps
    // the colour from its class.
    tool->chooseColor(1);
    Color arms;
    library.currentInstance->getMaterialColor(String("arms"), arms);
    EXPECT_EQ((Color{20, 21, 3, 255}), arms);

    view.colorChosen = true;
    tool->chooseColor(1);
    library.currentInstance->getMaterialColor(String("arms"), arms);
    EXPECT_EQ((Color{9, 8, 7, 255}), arms);
    EXPECT_EQ(arms, view.colorButtons[1].color);
    EXPECT_EQ(0x00123456u, library.customColors[0]);
}

TEST_F(ConfigurationToolTest, EmailReportsTheOutcomeOnlyWhenSent) {
    open();
    // There is no frame to send, so even an accepted dialog must lead to no message.
    view.emailAccepted = true;
    tool->email();
    EXPECT_TRUE(view.boxes.empty());

    addInstance(library, "Jiglet", "inst0000")->setComment(String("Oma: Müller, Anna"));
    // The frame was added after open(), which had nothing to select, so it is made current by
    // hand.
    library.currentInstance = library.instanceList[0];
    view.emailAccepted = false;
    tool->email();
    EXPECT_TRUE(view.boxes.empty());

    view.emailAccepted = true;
    view.mailOutcome = kw::wv::MailOutcome::Failed;
    tool->email();
    view.mailOutcome = kw::wv::MailOutcome::Submitted;
    tool->email();
    EXPECT_EQ((std::vector<std::string>{
                  "error: The server could not be reached / Couldn't send picture frame!",
                  "information: Picture Frame was successfully mailed / Success!"}),
              view.boxes);
}

TEST_F(ConfigurationToolTest, EmailThroughTheMailProgramSpeaksOnlyWhenItCouldNotSend) {
    open();
    addInstance(library, "Jiglet", "inst0000")->setComment(String("Oma: Müller, Anna"));
    library.currentInstance = library.instanceList[0];
    view.emailAccepted = true;
    view.mailError = "There is no mail program";
    // The mail program's error text comes first, followed by the offer to save a file, all in one
    // question.
    const std::string offer = "question: There is no mail program\n\nSave the picture frame as a file "
                              "instead, to attach it to a message yourself? / Couldn't send picture frame!";
    const std::string saved = "information: The picture frame is saved as Z:\\out\\Oma.pfa.\n\nAttach the file "
                              "to a message. Once Zintaro is installed, a double click on the file installs the "
                              "picture frame. / Picture frame saved";
    // Each case scripts one way through the dialogs: how the mail attempt ends, the answer to the
    // offer, the path from the save dialog, where empty means cancelled, and whether writing
    // succeeds. boxes is the exact list of messages expected, so a message too many fails as well.
    const struct {
        const char* what;
        kw::wv::MailOutcome outcome;
        std::deque<bool> answers;
        std::string savePath;
        bool saveSucceeds;
        std::vector<std::string> boxes;
    } cases[] = {
        {"sent in the mail program", kw::wv::MailOutcome::Handed, {}, "", true, {}},
        {"cancelled in the mail program", kw::wv::MailOutcome::Cancelled, {}, "", true, {}},
        {"no mail program, no file wanted", kw::wv::MailOutcome::NoMailProgram, {false}, "", true, {offer}},
        {"no mail program, save dialog cancelled", kw::wv::MailOutcome::NoMailProgram, {true}, "", true, {offer}},
        {"no mail program, saved", kw::wv::MailOutcome::NoMailProgram, {true}, "Z:\\out\\Oma.pfa", true,
         {offer, "saved: Z:\\out\\Oma.pfa", saved}},
        {"no mail program, the save fails", kw::wv::MailOutcome::NoMailProgram, {true}, "Z:\\out\\Oma.pfa", false,
         {offer, "saved: Z:\\out\\Oma.pfa",
          "error: Couldn't write the file / Couldn't save picture frame!"}},
    };
    for (const auto& c : cases) {
        view.boxes.clear();
        // Emptied for each case, so that a name offered in an earlier one cannot satisfy the check
        // below.
        view.offeredFileName.clear();
        view.mailOutcome = c.outcome;
        view.answers = c.answers;
        view.savePath = c.savePath;
        view.saveSucceeds = c.saveSucceeds;
        tool->email();
        EXPECT_EQ(c.boxes, view.boxes) << c.what;
        // A file name is offered only when the user said yes to saving a file; the other cases
        // never get as far as the save dialog.
        if (!c.answers.empty() && c.answers.front()) {
            // The picture frame's description, made fit for a file name.
            EXPECT_EQ("Oma_ Müller, Anna.pfa", view.offeredFileName) << c.what;
        }
    }
}

TEST_F(ConfigurationToolTest, DoneAndTheLoopKeepWhatTheUserChanged) {
    writePhoto(path("a.jpg"), 64, 64);
    addTexture(library, "tex0000", path("a.jpg").c_str());
    addInstance(library, "Jiglet", "inst0000");
    open();

    view.trackbars[IDC_FREQUENCY] = 12;
    view.trackbars[IDC_PLAY_TIME] = 88;
    tool->pollTrackbars();
    EXPECT_EQ(12, library.currentInstance->getFrequency());
    EXPECT_EQ(88, library.currentInstance->getTime());

    cropper.changed = true;
    cropper.setCrop(3, 3, 40, 40);
    // The count before the call, because open() may already have caused flushes; done() must add
    // exactly one.
    const int flushes = cropper.flushes;
    tool->done();
    EXPECT_EQ(40, library.currentTexture->getX2());
    EXPECT_EQ(flushes + 1, cropper.flushes);

    view.fields[IDC_FRAME_DESCRIPTION] = "Kitchen";
    // An empty picture field must not wipe out a description that is already stored, so "Kept"
    // survives while the frame's typed text is taken over.
    view.fields[IDC_PICTURE_DESCRIPTION] = "";
    library.currentTexture->setComment(String("Kept"));
    tool->storeDescriptions();
    EXPECT_STREQ("Kitchen", library.currentInstance->getComment().getText());
    EXPECT_STREQ("Kept", library.currentTexture->getComment().getText());
}

} // namespace

namespace {

// Where the centre of a cell of the upright 3 x 2 picture (photograph pixels, cells of cellSize) lands in an image
// that shows the photograph's x0 ... x0 + span across its width, its y0 at the top.
struct CellView {
    // In photograph pixels. y0 is negative when the image starts above the photograph, as it does
    // with a black band at the top.
    float x0, y0, span;
    bool shows(const Image& image, int cellSize) const {
        const char* rows[] = {"ABC", "DEF"};
        // One scale serves both directions, so the image must not be stretched. With a span of 192
        // on a width of 256, k is 4/3; for y0 = -32 and cells of 64, the centre of A falls at x =
        // 32 * 4/3 = 42 and y = 64 * 4/3 = 85.
        const float k = image.getWidth() / span;
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column) {
                const int x = int(((column + 0.5f) * cellSize - x0) * k);
                const int y = int(((row + 0.5f) * cellSize - y0) * k);
                // One wrong cell is enough to fail. As the six letters differ, a picture that is
                // turned or mirrored puts some of them in the wrong place.
                if (!kw::test::showsCell(image, x, y, rows[row][column])) {
                    return false;
                }
            }
        }
        return true;
    }
};

// A PNG file's first bytes, declaring width x height; what follows is for the decoder.
std::string pngHeader(uint32_t width, uint32_t height) {
    // The length is given because the text contains zero bytes, at which a string built without it
    // would end. The 16 bytes are the 8 of the PNG signature, the 4 of the chunk length and the 4
    // letters IHDR.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t side : {width, height}) {
        // PNG stores numbers with the highest byte first: 16000 is 0x3E80 and gives the bytes 00
        // 00 3E 80.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes += char(side >> shift & 0xff);
        }
    }
    // Completes the 13 bytes that the chunk length announces: 4 for the width, 4 for the height
    // and these 5. No picture data follows, so only the size can be read from such a file.
    return bytes + std::string("\x08\x06\0\0\0", 5);
}

// The platform's decoder for files that are not JPEG: gives the picture of cells for any file it is asked for.
class CellDecoder : public kw::wv::PictureDecoder {
public:
    // Mutable because decode() is const but has to record its calls. The tests use the list to
    // prove how often, and for which file, the decoder was asked.
    mutable std::vector<std::string> decoded;
    // Three cells by two of 32 pixels make 96 x 64, the size the tests also declare in their PNG
    // headers.
    int cellSize = 32;
    bool fails = false;
    Image* decode(const char* fileName) const override {
        // Recorded before the failure check, so a failed decoding counts as an attempt too.
        decoded.push_back(fileName);
        if (fails) return nullptr;
        // Made with new and not kept here, so the caller has to delete it.
        Image* image = new Image();
        kw::test::paintCells(*image, "ABC/DEF", cellSize);
        return image;
    }
};

} // namespace

// Each orientation a camera writes: the cropper's picture, the default crop, the first texture and the crop the
// cropper makes are all of the upright photograph.
TEST_F(ConfigurationToolTest, NewPictureTurnsPhotographsUpright) {
    open();
    const int cell = 64; // the upright photograph is 192 x 128
    for (int value = 1; value <= 8; ++value) {
        const std::string what = "orientation " + std::to_string(value);
        const std::string photo = path(("phone" + std::to_string(value) + ".jpg").c_str());
        ASSERT_TRUE(kw::test::writeOrientedPhoto(photo, value, cell));
        view.chosenFile = photo;

        tool->newPicture();

        // The eight photographs go into the same library, so the list grows by one each time and
        // the newest picture is at value - 1.
        ASSERT_EQ(value, library.textureList.getCount()) << what;
        TextureDescription* texture = library.textureList[value - 1];
        // The upright 192 x 128 cut at a tenth and nine tenths: 19.2, 12.8, 172.8 and 115.2,
        // rounded down. Had the size been read before turning, the sideways orientations would
        // give the numbers for 128 x 192.
        EXPECT_EQ((std::vector<int>{19, 12, 172, 115}),
                  (std::vector<int>{texture->getX1(), texture->getY1(), texture->getX2(), texture->getY2()}))
            << what;
        const kw::wv::CropPicture& shown = cropper.shown;
        EXPECT_EQ(std::make_pair(192, 128), std::make_pair(shown.getFullWidth(), shown.getFullHeight())) << what;
        // Letterboxed into the 256 x 256 control: 256 x 171 of photograph from row 42.
        const CellView letterboxed{0.0f, -32.0f, 192.0f};
        EXPECT_TRUE(letterboxed.shows(shown.getShown(), cell)) << what;
        std::unique_ptr<Image> first(JPEG::load(file(texture->getName().getText()).c_str()));
        ASSERT_TRUE(first) << what;
        EXPECT_TRUE(letterboxed.shows(*first, cell)) << what;
        // The default crop is the square 153 pixels across from x = 19, centred on the photograph's middle row.
        std::unique_ptr<Image> cropped(shown.crop(shown.squareOf(19, 12, 172, 115)));
        ASSERT_TRUE(cropped) << what;
        // The square is 153 high but the photograph only 128, so it reaches beyond it at the top
        // and bottom: it starts at 64 - 76.5 = -12.5.
        EXPECT_TRUE((CellView{19.0f, 64.0f - 76.5f, 153.0f}.shows(*cropped, cell))) << what;
        // The library's copy keeps the photograph's bytes, tag and all: opened again it is the same upright picture.
        EXPECT_EQ(kw::test::readFile(photo), kw::test::readFile(texture->getSource().getText())) << what;
        kw::wv::CropPicture reopened;
        ASSERT_TRUE(reopened.decode(texture->getSource().getText(), 256, 256)) << what;
        EXPECT_EQ(std::make_pair(192, 128), std::make_pair(reopened.getFullWidth(), reopened.getFullHeight())) << what;
        EXPECT_TRUE(letterboxed.shows(reopened.getShown(), cell)) << what;
    }
}

// A picture that is not a JPEG file is told by its bytes, decoded whole by the platform's decoder and takes the
// photograph's path; the library keeps it as a JPEG file of the same size, so that opening it again gives the
// same crop.
TEST_F(ConfigurationToolTest, NewPictureTakesOtherPictureFilesThroughTheDecoder) {
    // The tool is given only the address, so the decoder has to exist for as long as newPicture()
    // may use it.
    CellDecoder decoder;
    tool->setPictureDecoder(&decoder);
    open();
    kw::test::writeFile(path("screenshot.png"), pngHeader(96, 64));
    view.chosenFile = path("screenshot.png");

    tool->newPicture();

    ASSERT_EQ(1, library.textureList.getCount());
    // Asked exactly once and for the user's own file, not for the copy in the library.
    EXPECT_EQ(std::vector<std::string>{path("screenshot.png")}, decoder.decoded);
    TextureDescription* texture = library.textureList[0];
    EXPECT_EQ(file("images/image000.jpg"), texture->getSource().getText());
    // A tenth and nine tenths of 96 x 64: 9.6, 6.4, 86.4 and 57.6, rounded down.
    EXPECT_EQ((std::vector<int>{9, 6, 86, 57}),
              (std::vector<int>{texture->getX1(), texture->getY1(), texture->getX2(), texture->getY2()}));
    // The view is 96 pixels high for a picture of 64, which leaves 16 above it.
    EXPECT_TRUE((CellView{0.0f, -16.0f, 96.0f}.shows(cropper.shown.getShown(), 32)));
    std::unique_ptr<Image> first(JPEG::load(file("tex0000").c_str()));
    ASSERT_TRUE(first);
    EXPECT_TRUE((CellView{0.0f, -16.0f, 96.0f}.shows(*first, 32)));

    EXPECT_EQ(kw::wv::PictureFormat::JPEG, kw::wv::readPictureHeader(file("images/image000.jpg").c_str()).format);
    kw::wv::CropPicture reopened;
    ASSERT_TRUE(reopened.decode(file("images/image000.jpg").c_str(), 256, 256));
    EXPECT_EQ(std::make_pair(96, 64), std::make_pair(reopened.getFullWidth(), reopened.getFullHeight()));
    EXPECT_TRUE((CellView{0.0f, -16.0f, 96.0f}.shows(reopened.getShown(), 32)));
    // The same corners must give the same square in the picture first shown and in the one read
    // back from the library. If the copy had another size, a stored crop would move when the
    // picture is opened again.
    const kw::wv::CropSquare square = cropper.shown.squareOf(9, 6, 86, 57);
    const kw::wv::CropSquare again = reopened.squareOf(9, 6, 86, 57);
    EXPECT_EQ((std::vector<int>{square.centerX, square.centerY, square.halfSize}),
              (std::vector<int>{again.centerX, again.centerY, again.halfSize}));
}

// Pictures that cannot be read, or are too large to be decoded whole, are refused with a message that says why,
// and nothing is added; the limit is checked before anything is decoded.
TEST_F(ConfigurationToolTest, NewPictureRefusesWhatItCannotRead) {
    // decodings is the number of times the decoder may be asked, which separates a refusal made
    // from the header alone from one made after trying.
    struct Case {
        const char* name;
        std::string bytes;
        bool withDecoder;
        bool decoderFails;
        std::string box;
        size_t decodings;
    };
    const Case cases[] = {
        {"huge.png", pngHeader(16000, 16000), true, false,
         "information: The picture \"huge.png\" is too large: it has 16000 x 16000 pixels. Pictures that are not "
         "JPEG photographs can have at most 40 million pixels; make it smaller or save it as a JPEG file, and try "
         "again. / Ooops",
         0},
        {"screen.png", pngHeader(96, 64), false, false, "information: Can't load image \"screen.png\" / Ooops", 0},
        {"broken.png", pngHeader(96, 64), true, true, "information: Can't load image \"broken.png\" / Ooops", 1},
        {"notes.jpg", "just some words", true, false, "information: Can't load image \"notes.jpg\" / Ooops", 0},
    };
    open();
    for (const Case& c : cases) {
        // A fresh decoder for each case starts with an empty list. The tool is given the new
        // address, or null, before each call, because the previous decoder ends with its round.
        CellDecoder decoder;
        decoder.fails = c.decoderFails;
        tool->setPictureDecoder(c.withDecoder ? &decoder : nullptr);
        kw::test::writeFile(path(c.name), c.bytes);
        view.chosenFile = path(c.name);
        view.boxes.clear();

        tool->newPicture();

        // Compares the whole list, so there must be exactly one message.
        EXPECT_EQ(std::vector<std::string>{c.box}, view.boxes) << c.name;
        EXPECT_EQ(c.decodings, decoder.decoded.size()) << c.name;
        EXPECT_EQ(0, library.textureList.getCount()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(file("images/image000.jpg"))) << c.name;
    }
}

TEST_F(ConfigurationToolTest, ClosingAsksOnlyWhenSomethingChangedSinceTheLastSave) {
    using kw::wv::CloseAnswer;
    using kw::wv::SaveResult;
    addInstance(library, "Jiglet", "inst0000");
    addTexture(library, "tex0000", "");
    open();
    // Marks the state after opening as saved; close() is then measured against it.
    tool->noteSaved();
    int saves = 0;
    const auto save = [&] {
        ++saves;
        return SaveResult();
    };
    // Opened and closed again: nothing to ask.
    EXPECT_TRUE(tool->close(save));
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(view.boxes.empty());

    const struct {
        const char* name;
        CloseAnswer answer;
        bool closes;
        int saves;
    } cases[] = {
        {"stays", CloseAnswer::Stay, false, 0},
        {"leaves the changes", CloseAnswer::Discard, true, 0},
        {"saves them", CloseAnswer::Save, true, 1},
    };
    // Goes up by one each round, 10, 11, 12, so the slider always differs from the value the frame
    // already has. A repeated value would be no change, and no question would be asked.
    int frequency = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.boxes.clear();
        saves = 0;
        // Takes whatever the previous round left behind as saved, so the slider is the only change
        // in this one.
        tool->noteSaved();
        // A slider moved and the loop took it in.
        view.trackbars[IDC_FREQUENCY] = frequency++;
        tool->pollTrackbars();
        view.closeAnswer = c.answer;
        EXPECT_EQ(tool->close(save), c.closes);
        EXPECT_EQ(saves, c.saves);
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_NE(view.boxes[0].find("closing: Save the changes"), std::string::npos) << view.boxes[0];
    }
    // Saved, nothing is left to ask about; text typed into a field but not yet taken in is a change.
    view.boxes.clear();
    EXPECT_TRUE(tool->close(save));
    EXPECT_TRUE(view.boxes.empty());
    // Only the field is changed and nothing has been polled or stored, so close() has to take in
    // the typed text itself before deciding whether to ask.
    view.fields[IDC_FRAME_DESCRIPTION] = "My dancer";
    view.closeAnswer = CloseAnswer::Stay;
    EXPECT_FALSE(tool->close(save));
    EXPECT_EQ(view.boxes.size(), 1u);
}
