// Token recognition of the configuration language.
#include "description/ConfigurationTokenizer.h"

namespace kw {
namespace wv {

namespace {
typedef ConfigurationParser::ConfigurationTokenizer Tok;

// Order matters: the longer keywords come before the keywords they start with.
const Tokenizer::Keyword Keywords[] = {
    {"PictureFrameInstance", Tok::INSTANCE},
    {"PictureFrameScene", Tok::SCENE},
    {"PictureFrame", Tok::CLASS},
    {"Mesh", Tok::MESH},
    {"Skeleton", Tok::SKELETON},
    {"Materials", Tok::MATERIALS},
    {"Archive", Tok::ARCHIVE},
    {"Animation", Tok::ANIMATION},
    {"PreviewAnimation", Tok::PREVIEW_ANIMATION},
    {"Color", Tok::COLOR},
    {"Texture", Tok::TEXTURE},
    {"Source", Tok::SOURCE},
    {"Crop", Tok::CROP},
    {"Comment", Tok::COMMENT},
    {"{", Tok::OPEN},
    {"}", Tok::CLOSE},
    {"(", Tok::LEFT_PAREN},
    {")", Tok::RIGHT_PAREN},
    {"=", Tok::EQUALS},
};
} // namespace

ConfigurationParser::ConfigurationTokenizer::ConfigurationTokenizer(std::istream* stream) : Tokenizer(stream) {}

ConfigurationParser::ConfigurationTokenizer::~ConfigurationTokenizer() {}

bool ConfigurationParser::ConfigurationTokenizer::readToken(int& kind, String& text) {
    // Space and comments can alternate before a token, so both are tried again until neither finds
    // anything to skip.
    while (skipWhitespace() || skipComments()) {
    }
    // Because keywords match as prefixes and are tried first, a name such as Colorado has to be
    // quoted; bare, it would be taken as Color.
    if (matchKeyword(Keywords, kind, text)) {
        return true;
    }
    // Numbers are tried before strings because readString() also takes bare words, and
    // parseFloat() needs a NUMBER token.
    if (readNumber(text)) {
        kind = NUMBER;
        return true;
    }
    if (readString(text)) {
        kind = STRING;
        return true;
    }
    // Reached at the end of the input or when no rule matches.
    return false;
}

} // namespace wv
} // namespace kw
