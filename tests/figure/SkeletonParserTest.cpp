// Skeleton files: the tree they describe, plain and enciphered, and the messages for broken files.
#include "figure/SkeletonParser.h"

#include "archive/FileKey.h"
#include "figure/Bone.h"
#include "foundation/Util.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using kw::String;
using kw::Vector3f;
using kw::wv::Bone;
using kw::wv::FileKey;
using kw::wv::SkeletonParser;

namespace {

// Each test gets a scratch folder for its skeleton files and a log file that collects the diagnostics.
class SkeletonParserTest : public kw::test::ScratchTest {
protected:
    SkeletonParserTest() : ScratchTest("zt-skeleton") {}

    // Puts the bytes into the scratch folder under the given name and returns the full path, which
    // the caller must keep alive while the parser uses its c_str(). A temporary passed straight
    // into the call lives until the call ends.
    std::string write(const std::string& name, const std::string& bytes) {
        std::string file = path(name.c_str());
        kw::test::writeFile(file, bytes);
        return file;
    }

    // Builds an enciphered file: a four-byte marker in plain form, then the text XORed with the
    // key, which repeats as often as needed. The key position counts from the first byte of text,
    // not from the marker, so with a five-byte key text byte 7 would use key byte 2. The key must
    // not be empty, as its length is the divisor.
    static std::string encipher(const std::string& plain) {
        const String& key = FileKey::get();
        std::string bytes = "kwcr";
        for (size_t i = 0; i < plain.size(); i++) {
            bytes += static_cast<char>(plain[i] ^ key[static_cast<int>(i % key.getLength())]);
        }
        return bytes;
    }

    // Parses text from a fresh skeleton.txt, leaves the result in ok and returns the root, which
    // the test has to delete. The root starts as the invalid address 1, so a null afterwards
    // proves that the parser itself cleared the pointer on failure. The address is only compared,
    // never followed.
    Bone* parse(const std::string& text) {
        Bone* root = reinterpret_cast<Bone*>(1);
        ok = SkeletonParser().parse(write("skeleton.txt", text).c_str(), root);
        return root;
    }

    // Outcome of the latest parse() call, overwritten by each one. Tests that call SkeletonParser
    // directly leave it alone.
    bool ok = false;
};

// Compares with the small rounding tolerance of EXPECT_FLOAT_EQ, since relative positions come out
// of subtractions. The checks don't stop the test, so one failure still shows all differing
// components.
void expectVector(const Vector3f& expected, const Vector3f& actual) {
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.z, actual.z);
}

// Positions here are in model space, and the tests below expect them relative to the parent: chest
// at (0 2 0) under hips at (0 1 0) becomes (0 1 0). The text also mixes both spellings of the end
// position, a filled, an empty and an absent mesh list, and a negative weight.
const char Figure[] =
    "BONE hips {\n"
    "  POSITION ( 0 1 0 )\n"
    "  ENDPOSITION ( 0 1.5 0 )\n"
    "  BOX ( -1 0 -1 ) ( 1 1.5 1 ) 2 { body head }\n"
    "  BONE chest {\n"
    "    POSITION ( 0 2 0 )\n"
    "    END_POSITION ( 0 3 0.5 )\n"
    "    CAPSULE ( 0 2 0 ) ( 0 3 0 ) 0.1 0.3 1.5 { }\n"
    "    SPHERE ( 0 3.5 0 ) 0.25 0.5 -2.5\n"
    "  }\n"
    "  BONE leftUpperLeg { POSITION ( 0.5 1 0 ) }\n"
    "}\n";

} // namespace

TEST_F(SkeletonParserTest, ReadsTheBoneTreeWithRelativePositionsAndAbsoluteShapes) {
    Bone* root = parse(Figure);
    // Fatal, unlike the value checks, because the lines below follow the root pointer.
    ASSERT_TRUE(ok) << log();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ("", log());

    EXPECT_EQ(String("hips"), root->getName());
    EXPECT_EQ(nullptr, root->getParent());
    expectVector(Vector3f(0, 1, 0), root->getPosition());
    expectVector(Vector3f(0, 1.5f, 0), root->getEndPosition());
    ASSERT_EQ(1, root->getBoxes().getCount());
    const Bone::Box& box = root->getBoxes()[0];
    expectVector(Vector3f(-1, 0, -1), box.min);
    expectVector(Vector3f(1, 1.5f, 1), box.max);
    EXPECT_FLOAT_EQ(2.0f, box.weight);
    // The names of a mesh list are joined with commas, without the spaces of the file.
    EXPECT_EQ(String("body,head"), box.meshes);

    ASSERT_EQ(2, root->getChildren().getCount());
    Bone* chest = root->getChildren()[0];
    EXPECT_EQ(String("chest"), chest->getName());
    EXPECT_EQ(root, chest->getParent());
    expectVector(Vector3f(0, 1, 0), chest->getPosition());
    // The end position is also relative to the parent, not to the bone's own start: (0 3 0.5)
    // minus hips (0 1 0) gives (0 2 0.5), where subtracting chest's own position would give (0 1
    // 0.5).
    expectVector(Vector3f(0, 2, 0.5f), chest->getEndPosition());
    ASSERT_EQ(2, chest->getCapsules().getCount());
    const Bone::Capsule& capsule = chest->getCapsules()[0];
    // Shapes stay in model space, so the capsule keeps the file's (0 2 0) although its bone moved
    // to (0 1 0).
    expectVector(Vector3f(0, 2, 0), capsule.a);
    expectVector(Vector3f(0, 3, 0), capsule.b);
    EXPECT_FLOAT_EQ(0.1f, capsule.inner);
    EXPECT_FLOAT_EQ(0.3f, capsule.outer);
    EXPECT_FLOAT_EQ(1.5f, capsule.weight);
    EXPECT_EQ(String(""), capsule.meshes);
    // A sphere is stored as a capsule whose two ends coincide, in the same list and in file order.
    // Its mesh list is left out in the file, which gives the same empty string as the capsule's
    // empty braces.
    const Bone::Capsule& sphere = chest->getCapsules()[1];
    expectVector(Vector3f(0, 3.5f, 0), sphere.a);
    expectVector(Vector3f(0, 3.5f, 0), sphere.b);
    EXPECT_FLOAT_EQ(-2.5f, sphere.weight);
    EXPECT_EQ(String(""), sphere.meshes);

    Bone* leg = root->getChildren()[1];
    EXPECT_EQ(String("leftUpperLeg"), leg->getName());
    expectVector(Vector3f(0.5f, 0, 0), leg->getPosition());
    delete root;
}

// Covers mixed-case keywords, parentheses with no space around them and repeated statements, where
// the later one replaces the earlier.
TEST_F(SkeletonParserTest, AcceptsKeywordsInAnyCaseAndKeepsTheLastPosition) {
    Bone* root = parse("bone root { position ( 0 1 0 ) Position(2 3 4) sphere (0 0 0) 1 2 3 {arm}\n"
                       "  BoNe child { end_position ( 1 1 1 ) endposition ( 5 5 5 ) } }");
    ASSERT_TRUE(ok) << log();
    expectVector(Vector3f(2, 3, 4), root->getPosition());
    ASSERT_EQ(1, root->getCapsules().getCount());
    EXPECT_EQ(String("arm"), root->getCapsules()[0].meshes);
    ASSERT_EQ(1, root->getChildren().getCount());
    // An unset position is the model origin, which makes it the negated parent position once relative.
    expectVector(Vector3f(-2, -3, -4), root->getChildren()[0]->getPosition());
    // Both spellings set the same value, so (5 5 5) replaces (1 1 1). Subtracting the parent's
    // final position (2 3 4) then gives (3 2 1).
    expectVector(Vector3f(3, 2, 1), root->getChildren()[0]->getEndPosition());
    delete root;
}

TEST_F(SkeletonParserTest, AnEmptyBoneIsASingleBoneAtTheOrigin) {
    Bone* root = parse("BONE root { }");
    ASSERT_TRUE(ok);
    EXPECT_EQ(String("root"), root->getName());
    EXPECT_EQ(0, root->getChildren().getCount());
    EXPECT_EQ(0, root->getBoxes().getCount());
    EXPECT_EQ(0, root->getCapsules().getCount());
    // A root has no parent to subtract, so the unset position stays at the origin.
    expectVector(Vector3f(0, 0, 0), root->getPosition());
    delete root;
}

TEST_F(SkeletonParserTest, AnEncipheredFileGivesTheSameTreeAsThePlainOne) {
    Bone* root = nullptr;
    ASSERT_TRUE(SkeletonParser().parse(write("secret.txt", encipher(Figure)).c_str(), root)) << log();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(String("hips"), root->getName());
    ASSERT_EQ(2, root->getChildren().getCount());
    Bone* chest = root->getChildren()[0];
    EXPECT_EQ(String("chest"), chest->getName());
    expectVector(Vector3f(0, 1, 0), chest->getPosition());
    ASSERT_EQ(2, chest->getCapsules().getCount());
    EXPECT_FLOAT_EQ(-2.5f, chest->getCapsules()[1].weight);
    EXPECT_EQ(String("body,head"), root->getBoxes()[0].meshes);
    delete root;

    // Without the marker the enciphered bytes are just noise to the tokenizer.
    root = parse(encipher(Figure).substr(4));
    EXPECT_FALSE(ok);
    EXPECT_EQ(nullptr, root);
}

TEST_F(SkeletonParserTest, AMissingFileIsReported) {
    Bone* root = reinterpret_cast<Bone*>(1);
    std::string name = path("absent.txt");
    // The root again starts non-null, so the next check shows that it is cleared even when no text
    // was ever read.
    EXPECT_FALSE(SkeletonParser().parse(name.c_str(), root));
    EXPECT_EQ(nullptr, root);
    EXPECT_EQ("SkeletonParser couldn't read file \"" + name + "\"\n", log());
    // Guards against opening the file in a way that would create it.
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(SkeletonParserTest, BrokenFilesFailWithTheMessageOfTheFailingStep) {
    std::string deep;
    // The bound is inclusive, so this opens one bone more than MaxDepth allows. No brace is
    // closed, yet the expected message is about depth, so the limit has to be noticed before the
    // end of the text is.
    for (int i = 0; i <= SkeletonParser::MaxDepth; i++) {
        deep += "BONE b {";
    }
    // Each text breaks at one step, and message is the part of the log line between the quotes.
    // "kwc" is one byte short of the marker and counts as plain text. "Boxer" is refused as a name
    // just like 12; it begins with the letters of the keyword BOX. An unknown token such as # ends
    // the bone's body, so the complaint is about the missing closing brace.
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "SkeletonParser::parseSkeleton   no initial BONE statement"},
        {"kwc", "SkeletonParser::parseSkeleton   no initial BONE statement"},
        {"POSITION ( 0 0 0 )", "SkeletonParser::parseSkeleton   no initial BONE statement"},
        {"BONE { }", "parseSkeletonBone expecting name IDENTIFIER"},
        {"BONE 12 { }", "parseSkeletonBone expecting name IDENTIFIER"},
        {"BONE Boxer { }", "parseSkeletonBone expecting name IDENTIFIER"},
        {"BONE root }", "parseSkeletonBone expecting {"},
        {"BONE root {", "parseSkeletonBone expecting }"},
        {"BONE root { # }", "parseSkeletonBone expecting }"},
        {"BONE root { BONE child { POSITION ( 1 2 3 ) }", "parseSkeletonBone expecting }"},
        {"BONE root { POSITION 0 1 0 }", "parseVector expecting ("},
        {"BONE root { POSITION ( 0 1 2 3 ) }", "parseVector expecting )"},
        {"BONE root { POSITION ( 0 1 ) }", "parseFloat failed"},
        {"BONE root { BOX ( 0 0 0 ) ( 1 1 1 ) }", "parseFloat failed"},
        {"BONE root { CAPSULE ( 0 0 0 ) ( 1 1 1 ) 1 2 }", "parseFloat failed"},
        {"BONE root { BOX ( 0 0 0 ) ( 1 1 1 ) 1 { body 3 } }", "parseMeshList expecting IDENTIFIER"},
        {"BONE root { SPHERE ( 0 0 0 ) 1 2 3 { body", "parseMeshList expecting IDENTIFIER"},
        {"BONE root { } BONE other { }", "Skeleton file should only have one skeleton in it"},
        {"BONE root { } }", "Skeleton file should only have one skeleton in it"},
        {"BONE root { } extra", "Skeleton file should only have one skeleton in it"},
        {deep, "parseSkeletonBone bones nested too deeply"},
    };
    for (const Case& c : cases) {
        // The log collects over the whole test, so without this each case would also see the
        // messages of those before it.
        clearLog();
        Bone* root = parse(c.text);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(nullptr, root) << c.text;
        // Compares the entire log, so a second message for the same failure would fail the case
        // too.
        EXPECT_EQ(std::string("Couldn't parse skeleton file: \"") + c.message + "\"\n", log()) << c.text;
    }
}

TEST_F(SkeletonParserTest, NestingUpToTheLimitIsAccepted) {
    std::string text;
    for (int i = 0; i < SkeletonParser::MaxDepth; i++) {
        // Bone i sits at height i in model space, so each child is exactly one above its parent:
        // bone 5 gives 5 - 4 = 1.
        text += "BONE b { POSITION ( 0 " + std::to_string(i) + " 0 ) ";
    }
    text += std::string(SkeletonParser::MaxDepth, '}');
    Bone* root = parse(text);
    ASSERT_TRUE(ok) << log();
    // Starts at 1 to count the root, which the loop doesn't visit. The walk ends at the innermost
    // bone, the one without children, so depth is then the number of nested bones.
    int depth = 1;
    Bone* bone = root;
    while (bone->getChildren().getCount() == 1) {
        bone = bone->getChildren()[0];
        expectVector(Vector3f(0, 1, 0), bone->getPosition());
        depth++;
    }
    EXPECT_EQ(SkeletonParser::MaxDepth, depth);
    delete root;
}
