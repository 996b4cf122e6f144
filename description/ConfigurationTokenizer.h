// The configuration language's tokens: comments and white space are skipped, keywords and symbols are matched as
// case-blind prefixes in a fixed order, then numbers, then quoted texts or bare words.
#pragma once

#include "description/ConfigurationParser.h"
#include "description/Tokenizer.h"

namespace kw {
namespace wv {

class ConfigurationParser::ConfigurationTokenizer : public Tokenizer {
public:
    enum Kind {
        INSTANCE,
        SCENE, // reserved
        CLASS,
        MESH,
        SKELETON,
        MATERIALS, // reserved
        ARCHIVE,
        ANIMATION,
        PREVIEW_ANIMATION,
        COLOR,
        TEXTURE,
        SOURCE,
        CROP,
        COMMENT,
        OPEN,
        CLOSE,
        LEFT_PAREN,  // reserved
        RIGHT_PAREN, // reserved
        EQUALS,      // reserved
        NUMBER,
        STRING
    };

    explicit ConfigurationTokenizer(std::istream* stream);
    ~ConfigurationTokenizer() override;

protected:
    bool readToken(int& kind, String& text) override;
};

} // namespace wv
} // namespace kw
