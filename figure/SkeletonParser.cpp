// Recursive-descent reading of skeleton files; any grammar error abandons the whole file.
#include "figure/SkeletonParser.h"

#include "archive/EncipheredFile.h"
#include "figure/Bone.h"
#include "figure/SkeletonTokenizer.h"
#include "foundation/Util.h"

#include <memory>

namespace kw {
namespace wv {

namespace {
typedef SkeletonParser::SkeletonTokenizer Tok;
} // namespace

// The tokenizer is set only while parse() runs; the private parse methods use it unchecked, so
// they may be called only from within parse().
SkeletonParser::SkeletonParser() : _tokenizer(nullptr) {}

bool SkeletonParser::parse(const char* fileName, Bone*& root) {
    // Cleared before the file is opened, so the early return below also leaves the caller with
    // null.
    root = nullptr;
    EncipheredFile file(fileName);
    if (!file.isOpen()) {
        Util::printf("SkeletonParser couldn't read file \"%s\"\n", fileName);
        return false;
    }
    // Reads straight from the stream inside file, which is declared first and so outlives it.
    std::unique_ptr<SkeletonTokenizer> tokenizer(new SkeletonTokenizer(&file.getInput()));
    // A borrowed pointer to a local object: parseSkeleton() turns grammar errors into a false
    // result, so control comes back here to clear it before the tokenizer is destroyed.
    _tokenizer = tokenizer.get();
    bool result = parseSkeleton(root);
    _tokenizer = nullptr;
    return result;
}

bool SkeletonParser::parseSkeleton(Bone*& root) {
    try {
        String text;
        _tokenizer->expect(Tok::BONE, text, "SkeletonParser::parseSkeleton   no initial BONE statement");
        // Owned here until the check for trailing tokens has passed; if that throws, the finished
        // tree is deleted on the way to the handler.
        std::unique_ptr<Bone> bone(parseSkeletonBone(1));
        int kind = 0;
        if (_tokenizer->nextToken(kind, text)) {
            throw ParseError("Skeleton file should only have one skeleton in it");
        }
        root = bone.release();
        // Works from the root, so it has to wait until every bone has been attached to its parent.
        root->makeRelative();
        return true;
    } catch (const ParseError& error) {
        Util::printf("Couldn't parse skeleton file: \"%s\"\n", error.getMessage());
        root = nullptr;
        return false;
    }
}

// The keyword BONE has been consumed. A bone under construction is deleted, with the children attached so far,
// when a later statement fails.
Bone* SkeletonParser::parseSkeletonBone(int depth) {
    // The root has depth 1 and each nested bone one more, so a chain of 256 bones is accepted and
    // the 257th throws.
    if (depth > MaxDepth) {
        throw ParseError("parseSkeletonBone bones nested too deeply");
    }
    std::unique_ptr<Bone> bone(new Bone());
    String text;
    _tokenizer->expect(Tok::IDENTIFIER, text, "parseSkeletonBone expecting name IDENTIFIER");
    bone->setName(text.getText());
    _tokenizer->expect(Tok::OPEN_BRACE, text, "parseSkeletonBone expecting {");
    parseStatements(bone.get(), depth);
    _tokenizer->expect(Tok::CLOSE_BRACE, text, "parseSkeletonBone expecting }");
    return bone.release();
}

// Takes statements in whatever order they come and returns at the first token that starts none of
// them. That token is left for the caller, so a misspelt keyword is reported as a missing closing
// brace.
void SkeletonParser::parseStatements(Bone* bone, int depth) {
    String text;
    for (;;) {
        if (_tokenizer->accept(Tok::BONE, text)) {
            Bone* child = parseSkeletonBone(depth + 1);
            child->setParent(bone);
        } else if (_tokenizer->accept(Tok::POSITION, text)) {
            bone->setPosition(parseVector());
        } else if (_tokenizer->accept(Tok::ENDPOSITION, text)) {
            bone->setEndPosition(parseVector());
        } else if (_tokenizer->accept(Tok::BOX, text)) {
            // Each operand is read into its own local because the reads consume tokens and must
            // follow the file's order.
            Vector3f min = parseVector();
            Vector3f max = parseVector();
            float weight = parseFloat();
            String meshes = parseMeshList();
            bone->addBox(min, max, weight, meshes);
        } else if (_tokenizer->accept(Tok::CAPSULE, text)) {
            Vector3f a = parseVector();
            Vector3f b = parseVector();
            float inner = parseFloat();
            float outer = parseFloat();
            float weight = parseFloat();
            String meshes = parseMeshList();
            bone->addCapsule(a, b, inner, outer, weight, meshes);
        } else if (_tokenizer->accept(Tok::SPHERE, text)) {
            Vector3f centre = parseVector();
            float inner = parseFloat();
            float outer = parseFloat();
            float weight = parseFloat();
            String meshes = parseMeshList();
            bone->addSphere(centre, inner, outer, weight, meshes);
        } else {
            return;
        }
    }
}

Vector3f SkeletonParser::parseVector() {
    String text;
    _tokenizer->expect(Tok::OPEN_PARENTHESIS, text, "parseVector expecting (");
    // Separate statements: the order of evaluation of constructor arguments is unspecified.
    float x = parseFloat();
    float y = parseFloat();
    float z = parseFloat();
    _tokenizer->expect(Tok::CLOSE_PARENTHESIS, text, "parseVector expecting )");
    return Vector3f(x, y, z);
}

float SkeletonParser::parseFloat() {
    return _tokenizer->parseFloat(Tok::FLOAT);
}

// The list is optional: without an opening brace nothing is consumed, and the result is empty,
// just as for {}. Names are joined by commas, so {arm hand} gives "arm,hand".
String SkeletonParser::parseMeshList() {
    String meshes;
    String text;
    if (!_tokenizer->accept(Tok::OPEN_BRACE, text)) {
        return meshes;
    }
    // An unclosed list cannot loop forever, since expect() fails once no name follows.
    while (!_tokenizer->accept(Tok::CLOSE_BRACE, text)) {
        _tokenizer->expect(Tok::IDENTIFIER, text, "parseMeshList expecting IDENTIFIER");
        if (meshes.getLength() > 0) {
            meshes.append(',');
        }
        meshes.append(text);
    }
    return meshes;
}

} // namespace wv
} // namespace kw
