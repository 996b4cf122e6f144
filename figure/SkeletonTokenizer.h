// The skeleton file's tokens: keywords matched as case-blind prefixes, numbers, names and the four brackets.
// Skeleton files have no comments.
#pragma once

#include "description/Tokenizer.h"
#include "figure/SkeletonParser.h"

namespace kw {
namespace wv {

class SkeletonParser::SkeletonTokenizer : public Tokenizer {
public:
    enum Kind {
        BONE = 1,
        POSITION = 2,
        ENDPOSITION = 3,
        BOX = 4,
        CAPSULE = 5,
        SPHERE = 6,
        FLOAT = 7,
        IDENTIFIER = 8,
        OPEN_BRACE = 9,
        CLOSE_BRACE = 10,
        OPEN_PARENTHESIS = 11,
        CLOSE_PARENTHESIS = 12
    };

    explicit SkeletonTokenizer(std::istream* stream);
    ~SkeletonTokenizer() override;

protected:
    bool readToken(int& kind, String& text) override;
};

} // namespace wv
} // namespace kw
