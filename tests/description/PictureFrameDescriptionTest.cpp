#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"

#include "DescriptionTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace kw {
namespace wv {
namespace {

// Records what the description passes on to its live figure, and when the figure goes.
class RecordingFigure : public LiveFigure {
public:
    // Holds a reference, so the string must outlive the figure; the destructor still writes to it.
    explicit RecordingFigure(std::string& record) : _record(record) {}
    ~RecordingFigure() override { _record += "deleted;"; }
    PictureFrame* getPictureFrame() override { return nullptr; }
    bool setMaterialColor(const String& material, const Color& color) override {
        // Only the red channel goes into the record, so tests that tell colours apart here must
        // vary red, as 7 and 9 do below.
        _record += std::string("color ") + material.getText() + " " + std::to_string(color.r) + ";";
        return true;
    }
    bool setMaterialTexture(const String& material, const String& texture) override {
        _record += std::string("texture ") + material.getText() + " " + texture.getText() + ";";
        return true;
    }
    // Answers false on purpose: clearTexture returns true when no figure is loaded, so a false
    // result shows that the figure's answer came through.
    bool deleteTexture(const char* name) override {
        _record += std::string("drop ") + name + ";";
        return false;
    }

private:
    std::string& _record;
};

std::string figureRecord;
std::string builtFrom;

// The builder passed to load(). It notes the folder it was given and returns a new figure that the
// description then owns and deletes.
LiveFigure* buildRecordingFigure(AnimationSystem*, PictureFrameDescription*, const String& folder,
                                 FigureLoadError&) {
    builtFrom = folder.getText();
    return new RecordingFigure(figureRecord);
}

// The failing builder: it sets the reason through the reference and returns null, the two things
// load() has to deal with together.
LiveFigure* failToBuild(AnimationSystem*, PictureFrameDescription*, const String&, FigureLoadError& error) {
    error = FigureLoadError::Mesh;
    return nullptr;
}

class PictureFrameDescriptionTest : public testing::DescriptionTest {
protected:
    // A class with two coloured materials, two picture bindings and a motion.
    static void makeClass(PictureFrameDescription& d) {
        d.setClassName("Gold Frame");
        d.setMeshFile("gold.msh");
        d.setSkeletonFile("gold.skl");
        d.setConfigFile("gold.cfg");
        d.setComment("class comment");
        d.setPreviewAnimation("wave");
        d.setArchive("gold.pfa");
        d.setFrequency(70);
        d.setTime(20);
        d.addMaterialColor("body", Color{10, 20, 30, 255});
        d.addMaterialColor("rim", Color{200, 100, 0, 255});
        // Both materials show the same picture, so clearing tex0001 has to reach two bindings and
        // not stop at the first.
        d.appendMaterialTexture("face", "tex0001");
        d.appendMaterialTexture("back", "tex0001");
        d.appendAnimation("dance", 0.5f);
    }
};

TEST_F(PictureFrameDescriptionTest, AddMaterialColorKeepsTheFirstColour) {
    PictureFrameDescription d;
    EXPECT_TRUE(d.addMaterialColor("body", Color{1, 2, 3, 255}));
    // A repeated name is refused and logged, and the stored colour and the count stay as they
    // were.
    EXPECT_FALSE(d.addMaterialColor("body", Color{9, 9, 9, 255}));
    EXPECT_EQ("PictureFrameDescription::addMaterialColor()   Already have color \"body\"\n", log());
    Color c{};
    ASSERT_TRUE(d.getMaterialColor("body", c));
    // The inner parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ((Color{1, 2, 3, 255}), c);
    EXPECT_EQ(1, d.getMaterialColors().getCount());
}

TEST_F(PictureFrameDescriptionTest, AnInstanceCopiesItsClassButNotItsOriginOrComment) {
    PictureFrameDescription cls;
    makeClass(cls);
    HashTable<TextureDescription*> textures;
    // The table is shared by address, not copied, so class and instance must point at the same
    // one.
    cls.setTextures(&textures);
    cls.setPreview(true);

    PictureFrameDescription instance(cls);
    EXPECT_STREQ("Gold Frame", instance.getClassName().getText());
    EXPECT_STREQ("gold.msh", instance.getMeshFile().getText());
    EXPECT_STREQ("gold.skl", instance.getSkeletonFile().getText());
    EXPECT_STREQ("wave", instance.getPreviewAnimation().getText());
    EXPECT_STREQ("gold.pfa", instance.getArchive().getText());
    EXPECT_EQ(70, instance.getFrequency());
    EXPECT_EQ(20, instance.getTime());
    EXPECT_TRUE(instance.isPreview());
    EXPECT_EQ(&textures, instance.getTextures());
    // The copy leaves out the config file and the comment, although makeClass set both on the
    // class.
    EXPECT_EQ(0, instance.getConfigFile().getLength());
    EXPECT_EQ(0, instance.getComment().getLength());
    EXPECT_EQ(nullptr, instance.getPictureFrame());
    ASSERT_EQ(1, instance.getAnimations().getCount());
    EXPECT_STREQ("dance", instance.getAnimations()[0].name.getText());
    EXPECT_EQ(0.5f, instance.getAnimations()[0].weight);

    // The instance changes on its own from now on.
    EXPECT_TRUE(instance.setMaterialColor("rim", Color{1, 1, 1, 255}));
    // Both changes are made on the instance and then read from each side. If the copy shared its
    // colour or texture lists with the class, the class would show 1, 1, 1 and tex0002 as well.
    EXPECT_TRUE(instance.setMaterialTexture("face", "tex0002"));
    Color c{};
    String texture;
    ASSERT_TRUE(cls.getMaterialColor("rim", c));
    EXPECT_EQ((Color{200, 100, 0, 255}), c);
    ASSERT_TRUE(cls.getMaterialTexture("face", texture));
    EXPECT_STREQ("tex0001", texture.getText());
    ASSERT_TRUE(instance.getMaterialColor("rim", c));
    EXPECT_EQ((Color{1, 1, 1, 255}), c);
    ASSERT_TRUE(instance.getMaterialTexture("face", texture));
    EXPECT_STREQ("tex0002", texture.getText());
}

TEST_F(PictureFrameDescriptionTest, UnknownMaterialsAreReportedAndNeverAdded) {
    PictureFrameDescription d;
    makeClass(d);
    // Odd starting values for both outputs, so that a failed lookup that still wrote to them would
    // be noticed at the end.
    Color c{7, 7, 7, 7};
    String texture("kept");
    // The four calls run while the array is being initialised, in the order they are listed, so
    // the log holds their messages in that same order. "Body" fails because names are
    // case-sensitive, and "body" fails in the last call because it has a colour but no texture
    // binding.
    struct Case {
        bool result;
        const char* message;
    } cases[] = {
        {d.getMaterialColor("Body", c),
         "PictureFrameDescription::getMaterialColor()  Couldn't find material \"Body\"\n"},
        {d.setMaterialColor("hat", Color{1, 2, 3, 4}),
         "PictureFrameDescription::getMaterialColor() Couldn't set color for material \"hat\"\n"},
        {d.getMaterialTexture("hat", texture),
         "PictureFrameDescription::getMaterialTexture()  Couldn't find material \"hat\"\n"},
        {d.setMaterialTexture("body", "tex0009"),
         "PictureFrameDescription::setMaterialTexture() Couldn't set texture for material \"body\"\n"},
    };
    // The messages are joined and compared with the whole log, which also rules out extra or
    // repeated output.
    std::string expected;
    for (const Case& k : cases) {
        EXPECT_FALSE(k.result) << k.message;
        expected += k.message;
    }
    EXPECT_EQ(expected, log());
    EXPECT_EQ((Color{7, 7, 7, 7}), c);
    EXPECT_STREQ("kept", texture.getText());
    // A setter given an unknown name must not create an entry: both lists still have the two that
    // makeClass added.
    EXPECT_EQ(2, d.getMaterialColors().getCount());
    EXPECT_EQ(2, d.getMaterialTextures().getCount());
}

TEST_F(PictureFrameDescriptionTest, ClearTextureUnbindsEveryMaterialShowingThePicture) {
    PictureFrameDescription d;
    makeClass(d);
    // The same picture name in other letter case, which has to survive the clearing because names
    // are compared exactly.
    d.appendMaterialTexture("hat", "TEX0001");
    EXPECT_TRUE(d.clearTexture("tex0001"));
    String texture;
    ASSERT_TRUE(d.getMaterialTexture("face", texture));
    // Clearing empties the texture name but keeps the binding, so the lookup still succeeds and
    // returns an empty string.
    EXPECT_EQ(0, texture.getLength());
    ASSERT_TRUE(d.getMaterialTexture("back", texture));
    EXPECT_EQ(0, texture.getLength());
    ASSERT_TRUE(d.getMaterialTexture("hat", texture));
    EXPECT_STREQ("TEX0001", texture.getText());
    // Nothing shows tex0001 any more, so a second call has nothing to clear and reports false.
    EXPECT_FALSE(d.clearTexture("tex0001"));
}

TEST_F(PictureFrameDescriptionTest, WriteProducesTheInstanceBlock) {
    PictureFrameDescription d;
    d.setClassName("Gold Frame");
    d.setName("inst0003");
    // The mesh file and the animation added below are set only to show that they stay out of the
    // instance block.
    d.setMeshFile("not written.msh");
    d.setComment("say \"hi\" \\ bye");
    // Channels are written as fractions of 255: 127 becomes 0.498, 235 becomes 0.9216 and 255
    // becomes 1. Alpha is not written, so the 10 given for "rim" leaves no trace.
    d.addMaterialColor("body", Color{127, 255, 0, 255});
    d.addMaterialColor("rim", Color{1, 32, 235, 10});
    d.appendMaterialTexture("face", "tex0001");
    // An empty texture name is still written, as a pair of quotes, so the cleared binding keeps
    // its line.
    d.appendMaterialTexture("back", "");
    d.appendAnimation("dance", 1.0f);
    std::ostringstream out;
    d.write(out);
    EXPECT_EQ("PictureFrameInstance \"Gold Frame\" \"inst0003\"\n"
              "{\n"
              " Comment \"say \\\"hi\\\" \\\\ bye\"\n"
              " Color \"body\" 0.498 1 0\n"
              " Color \"rim\" 0.00392 0.1255 0.9216\n"
              " Texture \"face\" \"tex0001\"\n"
              " Texture \"back\" \"\"\n"
              "}\n",
              out.str());
}

TEST_F(PictureFrameDescriptionTest, WriteAlwaysHasACommentLine) {
    PictureFrameDescription d;
    d.setClassName("c");
    d.setName("i");
    std::ostringstream out;
    d.write(out);
    EXPECT_EQ("PictureFrameInstance \"c\" \"i\"\n{\n Comment \"\"\n}\n", out.str());
}

TEST_F(PictureFrameDescriptionTest, TextureWriteProducesTheTextureBlock) {
    TextureDescription t;
    EXPECT_EQ(0, t.getX1() + t.getY1() + t.getX2() + t.getY2());
    t.setName("tex0004");
    t.setComment("a \"b\"");
    // Quotes and backslashes get a backslash in front when written, so each single one in this
    // path comes out doubled.
    t.setSource("C:\\pics\\me.jpg");
    t.setCrop(10, 20, 90, 180);
    std::ostringstream out;
    t.write(out);
    EXPECT_EQ("Texture \"tex0004\"\n"
              "{\n"
              " Comment \"a \\\"b\\\"\"\n"
              " Source \"C:\\\\pics\\\\me.jpg\"\n"
              " Crop 10 20 90 180\n"
              "}\n",
              out.str());
}

// Changes reach the live figure only while one is loaded; the figure's answer to a deleted picture is the
// description's, and loading again or unloading deletes the figure shown before.
TEST_F(PictureFrameDescriptionTest, MaterialChangesReachTheLoadedFigureOnly) {
    PictureFrameDescription d;
    makeClass(d);
    figureRecord.clear();
    EXPECT_TRUE(d.setMaterialColor("rim", Color{7, 0, 0, 255}));
    // With no figure loaded the stored bindings alone decide the result. This also empties "face"
    // and "back", which is why a new binding is added before the load.
    EXPECT_TRUE(d.clearTexture("tex0001"));
    EXPECT_EQ("", figureRecord);

    d.appendMaterialTexture("spare", "tex0003");
    ASSERT_EQ(FigureLoadError::None, d.load(nullptr, String("/library"), buildRecordingFigure));
    EXPECT_EQ("/library", builtFrom) << "the figure's files are read in the folder given";
    EXPECT_TRUE(d.setMaterialColor("rim", Color{9, 0, 0, 255}));
    EXPECT_TRUE(d.setMaterialTexture("face", "tex0002"));
    // An unknown material is refused by the description itself, so no entry for "nowhere" shows up
    // in the record.
    EXPECT_FALSE(d.setMaterialColor("nowhere", Color{1, 1, 1, 255}));
    // "spare" was bound to tex0003, yet the result is false, because the figure's deleteTexture
    // returns false and that answer is passed on.
    EXPECT_FALSE(d.clearTexture("tex0003"));
    EXPECT_EQ("color rim 9;texture face tex0002;drop tex0003;", figureRecord);

    figureRecord.clear();
    // This load deletes the first figure and the first unload() deletes the second, which makes
    // two entries. The second unload() finds no figure and must add none.
    ASSERT_EQ(FigureLoadError::None, d.load(nullptr, String("/library"), buildRecordingFigure));
    d.unload();
    d.unload();
    EXPECT_EQ("deleted;deleted;", figureRecord);
}

TEST_F(PictureFrameDescriptionTest, AFailedBuildLeavesNoFigure) {
    PictureFrameDescription d;
    makeClass(d);
    figureRecord.clear();
    ASSERT_EQ(FigureLoadError::None, d.load(nullptr, String("/library"), buildRecordingFigure));
    // The figure from the first load is given up even though no new one could be built, so the
    // description does not go on showing the old one.
    EXPECT_EQ(FigureLoadError::Mesh, d.load(nullptr, String("/library"), failToBuild))
        << "the build's failure must reach the caller";
    EXPECT_EQ(nullptr, d.getPictureFrame());
    EXPECT_EQ("deleted;", figureRecord);
    // The change still succeeds on the stored colours, and the unchanged record shows that it
    // reached no figure.
    EXPECT_TRUE(d.setMaterialColor("rim", Color{3, 0, 0, 255}));
    EXPECT_EQ("deleted;", figureRecord);
}

} // namespace
} // namespace wv
} // namespace kw
