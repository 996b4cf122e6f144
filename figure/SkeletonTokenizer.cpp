// Token recognition for skeleton files.
#include "figure/SkeletonTokenizer.h"

namespace kw {
namespace wv {

namespace {
struct Keyword {
    const char* literal;
    int kind;
};

// Tried in this order. Matching is by prefix, so a name must not begin with one of these words.
const Keyword kKeywords[] = {
    {"BONE", SkeletonParser::SkeletonTokenizer::BONE},
    {"POSITION", SkeletonParser::SkeletonTokenizer::POSITION},
    {"ENDPOSITION", SkeletonParser::SkeletonTokenizer::ENDPOSITION},
    {"END_POSITION", SkeletonParser::SkeletonTokenizer::ENDPOSITION},
    {"BOX", SkeletonParser::SkeletonTokenizer::BOX},
    {"CAPSULE", SkeletonParser::SkeletonTokenizer::CAPSULE},
    {"SPHERE", SkeletonParser::SkeletonTokenizer::SPHERE},
    {"{", SkeletonParser::SkeletonTokenizer::OPEN_BRACE},
    {"}", SkeletonParser::SkeletonTokenizer::CLOSE_BRACE},
    {"(", SkeletonParser::SkeletonTokenizer::OPEN_PARENTHESIS},
    {")", SkeletonParser::SkeletonTokenizer::CLOSE_PARENTHESIS},
};
} // namespace

SkeletonParser::SkeletonTokenizer::SkeletonTokenizer(std::istream* stream) : Tokenizer(stream) {}

SkeletonParser::SkeletonTokenizer::~SkeletonTokenizer() {}

bool SkeletonParser::SkeletonTokenizer::readToken(int& kind, String& text) {
    // 1.
    skipWhitespace();
    // 2.
    for (const Keyword& keyword : kKeywords) {
        if (matchLiteral(keyword.literal, text, IgnoreCase)) {
            kind = keyword.kind;
            return true;
        }
    }
    // 3.
    if (readNumber(text)) {
        kind = FLOAT;
        return true;
    }
    if (readIdentifier(text)) {
        kind = IDENTIFIER;
        return true;
    }
    // 4. Anything else ends the input.
    kind = NoToken;
    return false;
}

} // namespace wv
} // namespace kw
