// Lexical layer shared by the configuration and skeleton parsers: character readers that put back what they do
// not use, a one-token push-back, and accept/expect, which raise a ParseError carrying the caller's message.
#pragma once

#include "foundation/Dar.h"
#include "foundation/String.h"

#include <cstdint>
#include <istream>

namespace kw {
namespace wv {

// Thrown by Tokenizer::expect (and by parsers for their own grammar errors); the message is a literal that lives
// for the whole run.
class ParseError {
public:
    explicit ParseError(const char* message) : _message(message) {}
    const char* getMessage() const { return _message; }

private:
    const char* _message;
};

class Tokenizer {
public:
    enum { NoToken = -1 };
    enum MatchMode { IgnoreCase = 0, Exact = 1 };

    // A word of a format's keyword table and the token kind it stands for.
    struct Keyword {
        const char* text;
        int kind;
    };

    explicit Tokenizer(std::istream* stream);
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // Reads one token straight from the stream (no push-back); false when there is none. Each format supplies it.
    virtual bool readToken(int& kind, String& text) = 0;
    virtual ~Tokenizer();

    bool nextToken(int& kind, String& text);
    void pushBack(int kind, const String& text);
    bool accept(int kind, String& text);
    void expect(int kind, String& text, const char* message);
    // The next token, which must be a number of the format's numberKind, as a float; a number token without any
    // digit (a lone sign or point) counts as 0.
    float parseFloat(int numberKind);

    bool skipWhitespace();
    bool skipComments();
    bool matchLiteral(const char* literal, String& text, int mode);
    // The first keyword of the table that the input starts with, letters compared without case; the table's
    // order decides between keywords that start alike.
    template <int N>
    bool matchKeyword(const Keyword (&keywords)[N], int& kind, String& text) {
        return matchKeyword(keywords, N, kind, text);
    }
    bool matchKeyword(const Keyword* keywords, int count, int& kind, String& text);
    bool readIdentifier(String& text);
    bool readNumber(String& text);
    bool readString(String& text);

private:
    bool readChar(char& c);
    void unread(char c);
    void unreadAll(const String& chars);
    bool readQuoted(String& text);
    void readUnquoted(char first, String& text);
    bool skipBlockComment();
    bool skipLineComment();
    void appendDigits(String& text);

    static bool isWhitespace(char c);
    static bool isDigit(char c);
    static bool isLetter(char c);

    std::istream* _stream;
    bool _hasPushedBack;
    int32_t _pushedBackKind;
    String _pushedBackText;
    // Characters the stream could not take back (its put-back area is smaller than a long quoted text), most
    // recently put back last; they are read again before the stream.
    Dar<char> _overflow;
};

} // namespace wv
} // namespace kw
