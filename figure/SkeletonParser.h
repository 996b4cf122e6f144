// Reads a skeleton file, plain or enciphered, into a tree of bones with their skinning shapes.
#pragma once

#include "animation/Vector3f.h"
#include "foundation/String.h"

namespace kw {
namespace wv {

class Bone;

class SkeletonParser {
public:
    class SkeletonTokenizer;

    SkeletonParser();
    SkeletonParser(const SkeletonParser&) = delete;
    SkeletonParser& operator=(const SkeletonParser&) = delete;

    // On success root is the new tree, which the caller owns from then on; on failure root is null.
    bool parse(const char* fileName, Bone*& root);

    // A hostile file could nest bones until the parser's recursion exhausts the stack; real figures stay far below.
    static constexpr int MaxDepth = 256;

private:
    bool parseSkeleton(Bone*& root);
    Bone* parseSkeletonBone(int depth);
    void parseStatements(Bone* bone, int depth);
    Vector3f parseVector();
    float parseFloat();
    String parseMeshList();

    SkeletonTokenizer* _tokenizer;
};

} // namespace wv
} // namespace kw
