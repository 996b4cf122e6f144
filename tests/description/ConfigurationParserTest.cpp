/*
 * Runs the configuration parser on short texts saved as real files, then compares the tables it
 * fills and the log it leaves with what the text should give. Plain text goes through parseText;
 * the enciphered tests save a marked, enciphered file and expect the outcome of the same plain
 * text. The parser, the tables and the log last for a whole test, so a test that parses several
 * times and wants a fresh start empties the tables and the log in between. Many log checks compare
 * the complete text, so rewording a message in the parser or the descriptions means changing it
 * here too.
 */
#include "description/ConfigurationParser.h"

#include "archive/EncryptOutputStream.h"
#include "archive/FileKey.h"
#include "description/ConfigurationTokenizer.h"

#include "DescriptionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kw {
namespace wv {
namespace {

using kw::test::readFile;
using kw::test::writeFile;

// The three tables the library owns, with the ownership of what the parser entered.
struct Tables {
    HashTable<PictureFrameDescription*> classes;
    HashTable<PictureFrameDescription*> instances;
    HashTable<TextureDescription*> textures;

    ~Tables() { clear(); }

    // Deletes what the tables hold and leaves them ready for another parse in the same test;
    // without it a second "Base" would be refused as a duplicate. The frame descriptions point to
    // the textures table, so they go first and none of them is left when the textures are deleted.
    void clear() {
        deleteValues(instances);
        deleteValues(classes);
        deleteValues(textures);
    }

    // Gives null for an unknown name, so a test can assert on the result before using it. The
    // table keeps ownership: the pointer is good until clear() or the end of the Tables.
    PictureFrameDescription* getClass(const char* name) {
        PictureFrameDescription* d = nullptr;
        return classes.get(name, d) ? d : nullptr;
    }
    PictureFrameDescription* getInstance(const char* name) {
        PictureFrameDescription* d = nullptr;
        return instances.get(name, d) ? d : nullptr;
    }
    TextureDescription* getTexture(const char* name) {
        TextureDescription* t = nullptr;
        return textures.get(name, t) ? t : nullptr;
    }
};

// The good class that many tests put in front of their own text. Its "face" has a colour and an
// empty texture, its "back" a texture that no block here defines, which the parser accepts. "hat"
// is left out, so tests can use that name for an unknown material.
const char* const BaseClass = "PictureFrame \"Base\"\n"
                              "{\n"
                              " Mesh \"base.msh\"\n"
                              " Color \"face\" 1 1 1\n"
                              " Color \"body\" 0 0.5 1\n"
                              " Texture \"face\" \"\"\n"
                              " Texture \"back\" \"tex0001\"\n"
                              "}\n";

// Googletest builds a new fixture for each test, so entries in the tables and switches set on the
// parser do not carry over from one test to the next.
class ConfigurationParserTest : public testing::DescriptionTest {
protected:
    // Each call rewrites the same test.cfg but adds to the tables and the log that are already
    // there. A second call without _tables.clear() therefore meets the names of the first as
    // duplicates.
    bool parseText(const std::string& text) {
        writeFile(path("test.cfg"), text);
        return _parser.parse(path("test.cfg").c_str(), &_tables.classes, &_tables.instances, &_tables.textures);
    }

    // The line that ends the log of every parse that could read its file, including one that
    // failed on a malformed block. The result of a parse is therefore told by its return value and
    // by the "Couldn't parse" line, not by this one.
    std::string successLine() const { return "Successfully parsed configuration file \"" + path("test.cfg") + "\"\n"; }

    // A missing material fails the test but does not stop it, since EXPECT_TRUE is not fatal. The
    // colour starts with 0 in its fourth component, while the colours expected in these tests have
    // 255 there.
    static Color colorOf(PictureFrameDescription* d, const char* material) {
        Color c{0, 0, 0, 0};
        EXPECT_TRUE(d->getMaterialColor(material, c)) << material;
        return c;
    }

    // Checking the lookup separately keeps two cases apart that would both give "": a material
    // whose texture is empty, and a material that does not exist.
    static std::string textureOf(PictureFrameDescription* d, const char* material) {
        String texture;
        EXPECT_TRUE(d->getMaterialTexture(material, texture)) << material;
        return texture.getText();
    }

    ConfigurationParser _parser;
    Tables _tables;
};

TEST_F(ConfigurationParserTest, TokensAreKeywordPrefixesThenNumbersThenStrings) {
    std::istringstream in("pictureframeinstance PICTUREFRAMESCENE PictureFrame Meshes/* c */Skeleton\n"
                          "Materials Archive Animation PreviewAnimation Color Texture Source Crop Comment\n"
                          "{}()= -1.5e3 \"Color x\" ColorfulFrame word // end\n");
    ConfigurationParser::ConfigurationTokenizer t(&in);
    typedef ConfigurationParser::ConfigurationTokenizer Tok;
    struct Expected {
        int kind;
        const char* text;
    } expected[] = {
        {Tok::INSTANCE, "pictureframeinstance"}, {Tok::SCENE, "PICTUREFRAMESCENE"},
        {Tok::CLASS, "PictureFrame"},            {Tok::MESH, "Mesh"},
        {Tok::STRING, "es/*"},                   {Tok::STRING, "c"},
        {Tok::STRING, "*/Skeleton"},             {Tok::MATERIALS, "Materials"},
        {Tok::ARCHIVE, "Archive"},               {Tok::ANIMATION, "Animation"},
        {Tok::PREVIEW_ANIMATION, "PreviewAnimation"}, {Tok::COLOR, "Color"},
        {Tok::TEXTURE, "Texture"},               {Tok::SOURCE, "Source"},
        {Tok::CROP, "Crop"},                     {Tok::COMMENT, "Comment"},
        {Tok::OPEN, "{"},                        {Tok::CLOSE, "}"},
        {Tok::LEFT_PAREN, "("},                  {Tok::RIGHT_PAREN, ")"},
        {Tok::EQUALS, "="},                      {Tok::NUMBER, "-1.5e3"},
        {Tok::STRING, "Color x"},                {Tok::COLOR, "Color"},
        {Tok::STRING, "fulFrame"},               {Tok::STRING, "word"},
    };
    int kind = Tok::NoToken;
    String text;
    for (const Expected& e : expected) {
        // Fatal on purpose of the order: once a token is missing, kind and text no longer belong
        // to the entry being compared.
        ASSERT_TRUE(t.nextToken(kind, text)) << e.text;
        EXPECT_EQ(e.kind, kind) << e.text;
        EXPECT_STREQ(e.text, text.getText());
    }
    // Only a comment and a line end are left, and these must count as the end of the input rather
    // than as an empty token.
    EXPECT_FALSE(t.nextToken(kind, text));
}

// Settings may follow one another on one line and in any mix. What a repeated setting does depends
// on its kind: the second Color for "face" is refused with a log line, while the second Mesh in
// "Other" replaces the first. Archive may stand without a name, which leaves the archive empty.
TEST_F(ConfigurationParserTest, ClassBlockFillsTheClassDescription) {
    ASSERT_TRUE(parseText("// the product's frame\n"
                          "pictureframe \"Gold Frame\" {\n"
                          "  Mesh \"gold.msh\" Skeleton \"gold.skl\"\n"
                          "  Color \"face\" 1 0.5 0  Color \"face\" 0 0 0\n"
                          "  Color \"body\" 1.2 .5 -0.5\n"
                          "  Texture \"face\" \"tex0001\"\n"
                          "  Animation \"dance\" 1  Animation \"bow\" 0.5\n"
                          "  PreviewAnimation \"wave\"\n"
                          "  Archive }\n"
                          "PictureFrame \"Other\" { Archive \"other.pfa\" Mesh \"a\" Mesh \"b\" }\n"));
    PictureFrameDescription* gold = _tables.getClass("Gold Frame");
    ASSERT_NE(nullptr, gold);
    EXPECT_STREQ("gold.msh", gold->getMeshFile().getText());
    EXPECT_STREQ("gold.skl", gold->getSkeletonFile().getText());
    EXPECT_STREQ(path("test.cfg").c_str(), gold->getConfigFile().getText());
    // The description keeps the address of the table that was passed to the parser, so that table
    // has to outlive it.
    EXPECT_EQ(&_tables.textures, gold->getTextures());
    EXPECT_EQ((Color{255, 127, 0, 255}), colorOf(gold, "face"));
    // Components outside 0 to 1 are not clamped; they are scaled, truncated and reduced to their
    // low byte. The expected values fit a scale just under 256: 0.5 gives 127 and not 128, 1.2
    // gives 307, which wraps to 51, and -0.5 gives -127, which wraps to 129.
    EXPECT_EQ((Color{51, 127, 129, 255}), colorOf(gold, "body"));
    EXPECT_EQ("tex0001", textureOf(gold, "face"));
    ASSERT_EQ(2, gold->getAnimations().getCount());
    EXPECT_STREQ("bow", gold->getAnimations()[1].name.getText());
    EXPECT_EQ(0.5f, gold->getAnimations()[1].weight);
    EXPECT_STREQ("wave", gold->getPreviewAnimation().getText());
    EXPECT_EQ(0, gold->getArchive().getLength());

    PictureFrameDescription* other = _tables.getClass("Other");
    ASSERT_NE(nullptr, other);
    EXPECT_STREQ("other.pfa", other->getArchive().getText());
    EXPECT_STREQ("b", other->getMeshFile().getText());
    // The whole log is compared, which also shows that entering a class, unlike entering an
    // instance, writes no line of its own.
    EXPECT_EQ("PictureFrameDescription::addMaterialColor()   Already have color \"face\"\n" + successLine(), log());
}

// Converting a float that does not fit an int is undefined in C++, so huge values have to be
// limited before the cast. A lone sign or a lone point still counts as a number and is worth 0.
TEST_F(ConfigurationParserTest, NumbersConvertByTruncationAndOutOfRangeValuesSaturate) {
    ASSERT_TRUE(parseText("PictureFrame \"c\" { Color \"m\" 1.0e30 -1.0e30 1.0e400 Color \"n\" - . 0.999 }\n"
                          "Texture \"t\" { Crop 10.9 -3.7 100 50 }\n"
                          "Texture \"u\" { Crop 1.0e30 -1.0e30 + 7 }\n"));
    // The limiting happens on the int, before the low byte is taken: 1.0e30 becomes INT32_MAX,
    // whose low byte is 255, and -1.0e30 becomes INT32_MIN, whose low byte is 0. 1.0e400 is too
    // large even for a double and ends like 1.0e30.
    EXPECT_EQ((Color{255, 0, 255, 255}), colorOf(_tables.getClass("c"), "m"));
    EXPECT_EQ((Color{0, 0, 255, 255}), colorOf(_tables.getClass("c"), "n"));
    TextureDescription* t = _tables.getTexture("t");
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(10, t->getX1());
    // Truncation goes towards zero: -3.7 becomes -3, where rounding down would give -4.
    EXPECT_EQ(-3, t->getY1());
    EXPECT_EQ(100, t->getX2());
    EXPECT_EQ(50, t->getY2());
    TextureDescription* u = _tables.getTexture("u");
    ASSERT_NE(nullptr, u);
    EXPECT_EQ(INT32_MAX, u->getX1());
    EXPECT_EQ(INT32_MIN, u->getY1());
    EXPECT_EQ(0, u->getX2());
    EXPECT_EQ(7, u->getY2());
}

// The instance gets its own copy of the class's mesh, colours and textures, and its block then
// changes that copy. It can only change materials the class already has: "hat" is logged and
// dropped, and the parse goes on and succeeds.
TEST_F(ConfigurationParserTest, InstanceStartsFromItsClassAndTakesTheUsersChanges) {
    ASSERT_TRUE(parseText(std::string(BaseClass) +
                          "PictureFrameInstance \"Base\" \"inst0001\" {\n"
                          " Comment \"mine\"\n"
                          " Color \"body\" 0.498 0 0\n"
                          " Color \"hat\" 1 1 1\n"
                          " Texture \"face\" \"tex0002\"\n"
                          " Texture \"hat\" \"tex0003\"\n"
                          "}\n"));
    PictureFrameDescription* base = _tables.getClass("Base");
    PictureFrameDescription* inst = _tables.getInstance("inst0001");
    ASSERT_NE(nullptr, inst);
    EXPECT_STREQ("Base", inst->getClassName().getText());
    EXPECT_STREQ("base.msh", inst->getMeshFile().getText());
    EXPECT_STREQ("mine", inst->getComment().getText());
    EXPECT_STREQ(path("test.cfg").c_str(), inst->getConfigFile().getText());
    EXPECT_EQ((Color{127, 0, 0, 255}), colorOf(inst, "body"));
    // Still the class's own 0 0.5 1, so the instance's change did not reach through to the class.
    EXPECT_EQ((Color{0, 127, 255, 255}), colorOf(base, "body"));
    EXPECT_EQ("tex0002", textureOf(inst, "face"));
    EXPECT_EQ("", textureOf(base, "face"));
    // Two each, as in the class: the refused "hat" was not added as a third entry.
    EXPECT_EQ(2, inst->getMaterialColors().getCount());
    EXPECT_EQ(2, inst->getMaterialTextures().getCount());
    EXPECT_EQ("PictureFrameDescription::getMaterialColor() Couldn't set color for material \"hat\"\n"
              "PictureFrameDescription::setMaterialTexture() Couldn't set texture for material \"hat\"\n"
              "ConfigurationParser::parse()  added instance \"Base\" \"inst0001\"\n" +
                  successLine(),
              log());
}

// An instance normally needs its class entered before it. With setAllowMissingClass the instance
// is built without one and keeps its class name and comment, but it has no materials, so its Color
// line is reported and has no effect.
TEST_F(ConfigurationParserTest, MissingClassIsAnErrorUnlessAllowed) {
    const std::string text = "PictureFrameInstance \"Absent\" \"inst0001\" { Color \"face\" 1 1 1 Comment \"c\" }\n";
    EXPECT_FALSE(parseText(text));
    EXPECT_EQ(0, _tables.instances.getCount());
    EXPECT_EQ("Couldn't parse configuration file: \"ConfigurationParser::parseInstance()  Couldn't find instance's "
              "class\"\n" +
                  successLine(),
              log());

    // The log grows over both parses; without this the second comparison would start with the
    // lines of the first.
    clearLog();
    _parser.setAllowMissingClass(true);
    EXPECT_TRUE(parseText(text));
    PictureFrameDescription* inst = _tables.getInstance("inst0001");
    ASSERT_NE(nullptr, inst);
    EXPECT_STREQ("Absent", inst->getClassName().getText());
    EXPECT_STREQ("c", inst->getComment().getText());
    EXPECT_EQ(0, inst->getMaterialColors().getCount());
    EXPECT_EQ("PictureFrameDescription::getMaterialColor() Couldn't set color for material \"face\"\n"
              "ConfigurationParser::parse()  added instance \"Absent\" \"inst0001\"\n" +
                  successLine(),
              log());
}

// A repeated name is not a parse error: the later block is read to its end, reported and not
// entered, and the result stays true. Classes and instances are separate tables, and the lines
// come in the order of the blocks.
TEST_F(ConfigurationParserTest, DuplicateNamesKeepTheFirstBlock) {
    EXPECT_TRUE(parseText(std::string(BaseClass) +
                          "PictureFrame \"Base\" { Mesh \"second.msh\" }\n"
                          "PictureFrameInstance \"Base\" \"i\" { Comment \"first\" }\n"
                          "PictureFrameInstance \"Base\" \"i\" { Comment \"second\" }\n"
                          "Texture \"t\" { Source \"first.jpg\" }\n"
                          "Texture \"t\" { Source \"second.jpg\" }\n"));
    EXPECT_STREQ("base.msh", _tables.getClass("Base")->getMeshFile().getText());
    EXPECT_STREQ("first", _tables.getInstance("i")->getComment().getText());
    EXPECT_STREQ("first.jpg", _tables.getTexture("t")->getSource().getText());
    EXPECT_EQ(1, _tables.textures.getCount());
    EXPECT_EQ("ConfigurationParser::parse()  couldn't add class \"Base\"\n"
              "ConfigurationParser::parse()  added instance \"Base\" \"i\"\n"
              "ConfigurationParser::parse()  couldn't add instance \"i\"\n"
              "ConfigurationParser::parse()  couldn't add texture \"t\"\n" +
                  successLine(),
              log());
}

// An empty file is a success, just like one that holds only blanks and comments, including a
// comment that spans lines and a carriage return before the line end.
TEST_F(ConfigurationParserTest, CommentsAndBlanksOnlyParseToNothing) {
    EXPECT_TRUE(parseText("  // nothing here\r\n/* nor\n here */\t\n"));
    EXPECT_TRUE(parseText(""));
    EXPECT_EQ(0, _tables.classes.getCount() + _tables.instances.getCount() + _tables.textures.getCount());
    EXPECT_EQ(successLine() + successLine(), log());
}

// The one failure here without the success line, because the parse ends before there is any text
// to read.
TEST_F(ConfigurationParserTest, UnreadableFileLeavesTheTablesAlone) {
    std::string missing = path("missing.cfg");
    EXPECT_FALSE(_parser.parse(missing.c_str(), &_tables.classes, &_tables.instances, &_tables.textures));
    EXPECT_EQ("ConfigurationParser couldn't read file \"" + missing + "\"\n", log());
}

// Each case follows a good class block, which stays entered whatever goes wrong after it.
TEST_F(ConfigurationParserTest, MalformedBlocksEndTheParseWithTheirMessage) {
    // The message is compared to the last character. Two of them end in a line end of their own,
    // so the closing quote that the parser adds lands on the next log line. In the ColorfulFrame
    // case the bare word splits into the keyword Color and "fulFrame", so the parser finds a
    // keyword where it needs the instance's name.
    struct Case {
        const char* text;
        const char* message;
        bool atEnd; // the fault is the end of the input itself
    } cases[] = {
        {"Mesh \"m\"", "Expecting PictureFrame or PictureFrameInstance", false},
        {"PictureFrameScene \"s\" { }", "Expecting PictureFrame or PictureFrameInstance", false},
        {"{", "Expecting PictureFrame or PictureFrameInstance", false},
        {"PictureFrame { }", "ConfigurationParser::parseClass   expecting Class name", false},
        {"PictureFrame \"c\" Mesh", "ConfigurationParser::parseClass   expecting {", false},
        {"PictureFrame \"c\" { Mesh }", "ConfigurationParser::parseClass expecting mesh filename", false},
        {"PictureFrame \"c\" { Skeleton {", "ConfigurationParser::parseClass expecting skeleton filename", false},
        {"PictureFrame \"c\" { Color }", "ConfigurationParser::parseClass  expecting Color material name", false},
        {"PictureFrame \"c\" { Color \"m\" 1 x 1 }", "parseFloat failed", false},
        {"PictureFrame \"c\" { Texture }", "ConfigurationParser::parseClass  expecting Texture material name", false},
        {"PictureFrame \"c\" { Texture \"m\" }",
         "ConfigurationParser::parseClass  expecting Texture texture name", false},
        {"PictureFrame \"c\" { Animation }", "ConfigurationParser::parseClass expecting animation name", false},
        {"PictureFrame \"c\" { Animation \"a\" }", "parseFloat failed", false},
        {"PictureFrame \"c\" { PreviewAnimation }",
         "ConfigurationParser::parseClass expecting preview animation name", false},
        {"PictureFrame \"c\" { Crop }", "ConfigurationParser::parseClass   got unexpected token", false},
        {"PictureFrame \"c\" { Mesh \"m\"", "ConfigurationParser::parseClass   expecting }", true},
        {"PictureFrameInstance { }", "ConfigurationParser::parseInstance   expecting class name", false},
        {"PictureFrameInstance \"Base\" ColorfulFrame { }",
         "ConfigurationParser::parseInstance   expecting instance name", false},
        {"PictureFrameInstance \"Base\" \"i\" }", "ConfigurationParser::parseInstance   expecting {", false},
        {"PictureFrameInstance \"Base\" \"i\" { Color }",
         "ConfigurationParser::parseInstance   expecting material name", false},
        {"PictureFrameInstance \"Base\" \"i\" { Color \"face\" 1 1 }", "parseFloat failed", false},
        {"PictureFrameInstance \"Base\" \"i\" { Texture { }",
         "ConfigurationParser::parseInstance   expecting material name", false},
        {"PictureFrameInstance \"Base\" \"i\" { Texture \"face\" }",
         "ConfigurationParser::parseInstance   expecting texture name", false},
        {"PictureFrameInstance \"Base\" \"i\" { Comment }",
         "ConfigurationParser::parseInstance   expecting comment text", false},
        {"PictureFrameInstance \"Base\" \"i\" { Mesh \"m\" }",
         "ConfigurationParser::parseInstance   got unexpected token", false},
        {"PictureFrameInstance \"Base\" \"i\" { Comment \"c\"",
         "ConfigurationParser::parseInstance   expecting }", true},
        {"Texture { }", "ConfigurationParser::parseTexture   expecting texture name", false},
        {"Texture \"t\" Source", "ConfigurationParser::parseTexture   expecting {", false},
        {"Texture \"t\" { Source }", "ConfigurationParser::parseTexture   expecting source filename", false},
        {"Texture \"t\" { Crop 1 2 3 }", "parseFloat failed", false},
        {"Texture \"t\" { Comment }", "ConfigurationParser::parseTexture   expecting comment text\n", false},
        {"Texture \"t\" { Color \"m\" 1 1 1 }", "ConfigurationParser::parseTexture   got unexpected token", false},
        {"Texture \"t\" { Source \"s\"", "ConfigurationParser::parseTexture   expecting }", true},
        {"Texture \"t\" { Comment \"never closed }",
         "ConfigurationParser::parseTexture   expecting comment text\n", true},
    };
    // Each case starts from empty tables and an empty log. Otherwise the "Base" of the previous
    // round would add a duplicate message and break the exact comparison below.
    for (const Case& c : cases) {
        _tables.clear();
        clearLog();
        // A good block after the fault is never read.
        std::string trailer = c.atEnd ? "" : "\nTexture \"after\" { }\n";
        // The trailer is left out when the fault is the end of the input, because it would change
        // that fault: its quote would close the open comment text, and its Texture would be taken
        // as a setting of the open block.
        EXPECT_FALSE(parseText(std::string(BaseClass) + c.text + trailer)) << c.text;
        EXPECT_EQ(std::string("Couldn't parse configuration file: \"") + c.message + "\"\n" + successLine(), log())
            << c.text;
        EXPECT_NE(nullptr, _tables.getClass("Base")) << c.text;
        // A block is entered after it has been read completely, so the broken one leaves nothing
        // behind. For the textures, 0 also shows that "after" was not reached.
        EXPECT_EQ(0, _tables.instances.getCount()) << c.text;
        EXPECT_EQ(0, _tables.textures.getCount()) << c.text;
    }
}

// Untrusted text (an instance file out of a mailed archive): every cut of a good file ends with a message or is
// read whole, and never leaves more than the good blocks before the cut.
TEST_F(ConfigurationParserTest, EveryTruncationEndsCleanly) {
    const std::string text = std::string(BaseClass) +
                             "PictureFrameInstance \"Base\" \"i\" { Comment \"a \\\"q\\\"\" Color \"body\" 1 .5 0 }\n"
                             "Texture \"t\" { Source \"s.jpg\" Crop 1 2 3 4 }\n";
    // Runs from the empty text up to and including the uncut one. Cuts fall inside keywords,
    // quotes, escapes and numbers; a cut after the first 12 letters of PictureFrameInstance, for
    // example, leaves a class keyword without a name.
    for (size_t n = 0; n <= text.size(); ++n) {
        _tables.clear();
        clearLog();
        bool ok = parseText(text.substr(0, n));
        std::string logged = log();
        // Success is a proper result for some cuts, such as 0 or the one right after the class
        // block, so only a failure is required to bring its message.
        if (!ok) {
            EXPECT_NE(std::string::npos, logged.find("Couldn't parse configuration file: \"")) << n;
        }
        EXPECT_LE(_tables.classes.getCount(), 1) << n;
        EXPECT_LE(_tables.instances.getCount(), 1) << n;
        EXPECT_LE(_tables.textures.getCount(), 1) << n;
    }
}

// Garbage made of the language's own pieces reaches the deep paths; it must end with a result, never a crash.
TEST_F(ConfigurationParserTest, ShuffledPiecesOfTheLanguageNeverCrash) {
    // Quotes and comment marks come singly, so they can swallow whatever follows, and pieces
    // without a blank at the end join the next one into a new token.
    const char* const pieces[] = {"PictureFrame ", "PictureFrameInstance ", "Texture ", "Color ", "Crop ", "Comment ",
                                  "Archive ", "Animation ", "\"Base\" ", "\"i\" ", "{ ", "} ", "1.0e400 ", "-",
                                  ". ", "\"", "\\", "/*", "*/", "//", "\n", "word ", "0.5 ", "\r"};
    const int pieceCount = static_cast<int>(sizeof pieces / sizeof pieces[0]);
    // With a fixed seed the standard prescribes the numbers of mt19937, so a failing text comes
    // back on every run and platform. Taking the remainder keeps that property, which the standard
    // distributions do not promise.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::string text = std::string(BaseClass);
        int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            text += pieces[random() % pieceCount];
        }
        _tables.clear();
        clearLog();
        bool ok = parseText(text);
        EXPECT_TRUE(ok || log().find("Couldn't parse configuration file: \"") != std::string::npos) << text;
    }
}

// What write() puts out must give the same values when parsed, although colours pass through
// decimal text and are truncated on the way back: a written fraction slightly too small would
// return 126 for 127. Quotes, backslashes, line ends and tabs in names and texts have to survive
// as well.
TEST_F(ConfigurationParserTest, WrittenInstancesAndTexturesReadBackAsTheUserLeftThem) {
    struct ColorCase {
        uint8_t written;
        uint8_t read;
    } colors[] = {{0, 0}, {1, 1}, {127, 127}, {255, 255}, {32, 32}, {235, 235}, {245, 245}, {128, 128}, {200, 200}};
    std::string classText = "PictureFrame \"Gold \\\"Frame\\\"\" {\n";
    // All class colours are 0, so any other value read back later must have come from the
    // instance's own block. The materials have to exist here because an instance cannot add new
    // ones.
    for (int i = 0; i < static_cast<int>(sizeof colors / sizeof colors[0]); ++i) {
        classText += " Color \"m" + std::to_string(i) + "\" 0 0 0\n";
    }
    classText += " Texture \"face\" \"tex0001\" Texture \"back\" \"tex0001\" }\n";
    ASSERT_TRUE(parseText(classText));
    PictureFrameDescription* cls = _tables.getClass("Gold \"Frame\"");
    ASSERT_NE(nullptr, cls);

    PictureFrameDescription instance(*cls);
    instance.setName("inst\\0001");
    instance.setComment("She said \"hi\"\\\nand left\t.");
    for (int i = 0; i < static_cast<int>(sizeof colors / sizeof colors[0]); ++i) {
        uint8_t v = colors[i].written;
        String material;
        material.format("m%d", i);
        // The fourth component, 10, is not part of the text, which has three numbers per colour;
        // the parser sets it to 255, as the comparison below expects.
        ASSERT_TRUE(instance.setMaterialColor(material, Color{v, v, v, 10}));
    }
    instance.setMaterialTexture("face", "tex0002");
    // Empties the materials that still use tex0001. "face" has already moved on to tex0002, so
    // "back" is the one affected.
    instance.clearTexture("tex0001");
    TextureDescription picture;
    picture.setName("tex0002");
    picture.setSource("C:\\My Pictures\\\"me\".jpg");
    picture.setComment("holiday");
    picture.setCrop(10, 20, 90, 180);
    std::ostringstream out;
    picture.write(out);
    instance.write(out);

    Tables read;
    writeFile(path("instances.cfg"), out.str());
    // The class comes from the first parse, while instances and textures go into fresh tables.
    // This is how a file of instances alone finds classes that were read from another file.
    ASSERT_TRUE(_parser.parse(path("instances.cfg").c_str(), &_tables.classes, &read.instances, &read.textures));
    PictureFrameDescription* back = read.getInstance("inst\\0001");
    ASSERT_NE(nullptr, back);
    EXPECT_STREQ("She said \"hi\"\\\nand left\t.", back->getComment().getText());
    for (int i = 0; i < static_cast<int>(sizeof colors / sizeof colors[0]); ++i) {
        String material;
        material.format("m%d", i);
        uint8_t r = colors[i].read;
        // The cast makes a failure print the number; a uint8_t would be printed as a character.
        EXPECT_EQ((Color{r, r, r, 255}), colorOf(back, material.getText())) << int(colors[i].written);
    }
    EXPECT_EQ("tex0002", textureOf(back, "face"));
    // The class has tex0001 here, so the empty name must have been written out and must override
    // it; leaving it out would bring the class's picture back.
    EXPECT_EQ("", textureOf(back, "back"));
    TextureDescription* pictureBack = read.getTexture("tex0002");
    ASSERT_NE(nullptr, pictureBack);
    EXPECT_STREQ("C:\\My Pictures\\\"me\".jpg", pictureBack->getSource().getText());
    EXPECT_STREQ("holiday", pictureBack->getComment().getText());
    EXPECT_EQ(10, pictureBack->getX1());
    EXPECT_EQ(20, pictureBack->getY1());
    EXPECT_EQ(90, pictureBack->getX2());
    EXPECT_EQ(180, pictureBack->getY2());
}

class EncipheredFileTest : public ConfigurationParserTest {
protected:
    // The library's own way of saving: the marker in plain, then everything through the cipher.
    std::string writeEnciphered(const std::string& plain) {
        std::string name = path("instances.cfg");
        std::ofstream file(name, std::ios::out | std::ios::binary | std::ios::trunc);
        file.write("kwcr", 4);
        {
            // The inner block ends the cipher stream while the file it writes to is still open.
            // The flush and the close that follow put all bytes on disk before the file is read
            // back.
            EncryptOutputStream cipher(FileKey::get(), &file);
            cipher << plain;
            cipher.flush();
        }
        file.close();
        return readFile(name);
    }

    // Picks the one line that can be compared between an enciphered and a plain parse; the other
    // lines differ in the file name and in the note about the encrypted stream. Gives an empty
    // string when the parse reported no error, so two successes compare equal too.
    static std::string parseErrorLine(const std::string& logged) {
        size_t start = logged.find("Couldn't parse configuration file: ");
        return start == std::string::npos ? std::string() : logged.substr(start, logged.find('\n', start) - start);
    }
};

TEST_F(EncipheredFileTest, IsReadThroughTheDecipheringStream) {
    PictureFrameDescription d;
    d.setClassName("Base");
    d.setName("inst0001");
    std::string comment(5000, 'x'); // several refills of the deciphering stream
    d.setComment(comment.c_str());
    TextureDescription t;
    t.setName("tex0001");
    t.setSource("images\\image001.jpg");
    t.setCrop(0, 0, 255, 255);
    std::ostringstream plain;
    t.write(plain);
    d.write(plain);
    std::string bytes = writeEnciphered(std::string(BaseClass) + plain.str());
    ASSERT_EQ(0u, bytes.find("kwcr"));
    // Makes sure that the text really was enciphered; otherwise the test could pass on a plain
    // file behind the marker.
    ASSERT_EQ(std::string::npos, bytes.find("PictureFrame"));

    std::string name = path("instances.cfg");
    ASSERT_TRUE(_parser.parse(name.c_str(), &_tables.classes, &_tables.instances, &_tables.textures));
    EXPECT_EQ("ConfigurationParser::parse() using encrypted stream on \"" + name + "\"\n"
              "ConfigurationParser::parse()  added instance \"Base\" \"inst0001\"\n"
              "Successfully parsed configuration file \"" + name + "\"\n",
              log());
    ASSERT_NE(nullptr, _tables.getInstance("inst0001"));
    EXPECT_EQ(comment, _tables.getInstance("inst0001")->getComment().getText());
    ASSERT_NE(nullptr, _tables.getTexture("tex0001"));
    EXPECT_STREQ("images\\image001.jpg", _tables.getTexture("tex0001")->getSource().getText());
    EXPECT_EQ(255, _tables.getTexture("tex0001")->getY2());
}

// The cipher keeps the length, so byte n of the plain text sits at n + 4 behind the marker, and
// cutting the file at cut equals cutting the text at cut - 4.
TEST_F(EncipheredFileTest, TruncatedFileBehavesLikeThePlainTextCutThere) {
    const std::string plain = std::string(BaseClass) + "Texture \"t\" { Source \"s.jpg\" Crop 1 2 3 4 }\n";
    const std::string bytes = writeEnciphered(plain);
    // 2 leaves half a marker, which is read as plain text; 4 leaves the marker alone, which equals
    // an empty file and succeeds; 20 leaves 16 characters and ends inside the quoted name "Base";
    // the last one removes the closing brace of the texture.
    for (size_t cut : {size_t(2), size_t(4), size_t(20), bytes.size() / 2, bytes.size() - 3}) {
        _tables.clear();
        writeFile(path("cut.cfg"), bytes.substr(0, cut));
        clearLog();
        bool enciphered =
            _parser.parse(path("cut.cfg").c_str(), &_tables.classes, &_tables.instances, &_tables.textures);
        std::string encipheredLog = log();
        int encipheredCount = _tables.classes.getCount() + _tables.textures.getCount();

        _tables.clear();
        clearLog();
        bool expected = parseText(cut >= 4 ? plain.substr(0, cut - 4) : bytes.substr(0, cut));
        EXPECT_EQ(expected, enciphered) << cut;
        EXPECT_EQ(_tables.classes.getCount() + _tables.textures.getCount(), encipheredCount) << cut;
        EXPECT_EQ(parseErrorLine(log()), parseErrorLine(encipheredLog)) << cut;
    }
}

// A quoted text cut off by the end of the file is put back whole, however many refills of the deciphering stream it
// spans, so that the parse ends as it does on the plain text.
TEST_F(EncipheredFileTest, LongUnterminatedTextEndsLikeThePlainText) {
    // After the missing quote comes text that looks like the end of the block and one more
    // texture. If only the last part of it were put back, the parse could close "c" and enter "t"
    // instead of failing.
    const std::string plain = std::string(BaseClass) + "PictureFrame \"c\" { Archive \"" + std::string(9000, 'a') +
                              " } Texture t { }\n";
    writeEnciphered(plain);
    std::string name = path("instances.cfg");
    bool enciphered = _parser.parse(name.c_str(), &_tables.classes, &_tables.instances, &_tables.textures);
    // The error and the count are taken now because the plain parse below uses the same log and
    // tables, which are emptied for it.
    std::string encipheredError = parseErrorLine(log());
    int encipheredCount = _tables.classes.getCount() + _tables.textures.getCount();

    _tables.clear();
    clearLog();
    EXPECT_FALSE(parseText(plain));
    // The name after Archive is optional, so the unclosed quote is not reported itself; the parser
    // finds no further token and misses the closing brace.
    EXPECT_EQ("Couldn't parse configuration file: \"ConfigurationParser::parseClass   expecting }\"",
              parseErrorLine(log()));
    EXPECT_FALSE(enciphered);
    EXPECT_EQ(parseErrorLine(log()), encipheredError);
    EXPECT_EQ(_tables.classes.getCount() + _tables.textures.getCount(), encipheredCount);
}

} // namespace
} // namespace wv
} // namespace kw
