// Token recognition for skeleton files.
#include "figure/SkeletonTokenizer.h"

namespace kw {
namespace wv {

namespace {
// Tried in this order. Matching is by prefix, so a name must not begin with one of these words.
const Tokenizer::Keyword Keywords[] = {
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
    skipWhitespace();
    if (matchKeyword(Keywords, kind, text)) {
        return true;
    }
    if (readNumber(text)) {
        kind = FLOAT;
        return true;
    }
    if (readIdentifier(text)) {
        kind = IDENTIFIER;
        return true;
    }
    // Anything else ends the input.
    kind = NoToken;
    return false;
}

} // namespace wv
} // namespace kw
