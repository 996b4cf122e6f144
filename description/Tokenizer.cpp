// Character readers and the token protocol of the text formats' tokenizers.
#include "description/Tokenizer.h"

#include "foundation/Util.h"

namespace kw {
namespace wv {

namespace {
const int TokenCapacity = 256;

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
} // namespace

// The stream is borrowed: the destructor deletes nothing, so it must stay alive as long as the
// tokenizer reads.
Tokenizer::Tokenizer(std::istream* stream)
    : _stream(stream), _hasPushedBack(false), _pushedBackKind(NoToken) {}

Tokenizer::~Tokenizer() {}

// ---- token level ----

bool Tokenizer::nextToken(int& kind, String& text) {
    if (_hasPushedBack) {
        _hasPushedBack = false;
        kind = _pushedBackKind;
        text = _pushedBackText;
        return true;
    }
    if (readToken(kind, text)) {
        return true;
    }
    kind = NoToken;
    return false;
}

// There is one slot, so a second push-back before nextToken overwrites the first. The
// character-level readers go straight to the input and do not see a token waiting here.
void Tokenizer::pushBack(int kind, const String& text) {
    _hasPushedBack = true;
    _pushedBackKind = kind;
    _pushedBackText = text;
}

// A token of another kind is pushed back, so the caller can try accept with the next kind; text
// then still holds the rejected token's text.
bool Tokenizer::accept(int kind, String& text) {
    int got = NoToken;
    if (!nextToken(got, text)) {
        return false;
    }
    if (got == kind) {
        return true;
    }
    pushBack(got, text);
    return false;
}

void Tokenizer::expect(int kind, String& text, const char* message) {
    if (!accept(kind, text)) {
        throw ParseError(message);
    }
}

float Tokenizer::parseFloat(int numberKind) {
    String text;
    expect(numberKind, text, "parseFloat failed");
    float value = 0.0f;
    text.toFloat(value);
    return value;
}

// ---- stream access ----

// End of input and read errors both end the token; the state is cleared so that put-back keeps working.
bool Tokenizer::readChar(char& c) {
    if (_overflow.getCount() > 0) {
        c = _overflow[_overflow.getCount() - 1];
        _overflow.removeLast();
        return true;
    }
    // get() returns an int so that a byte of 255 stays distinct from end of input; it is narrowed
    // only after the test.
    int got = _stream->get();
    if (got == std::char_traits<char>::eof()) {
        _stream->clear();
        return false;
    }
    c = static_cast<char>(got);
    return true;
}

// Once the stream has refused a character, every later one goes to the overflow too, so that the order is kept.
void Tokenizer::unread(char c) {
    _stream->clear();
    if (_overflow.getCount() == 0 && !_stream->putback(c).fail()) {
        return;
    }
    // A refused putback sets badbit, which would make the next get() fail as if the input had
    // ended.
    _stream->clear();
    _overflow.append(c);
}

// Puts the last character back first: "abc" goes back as c, b, a and is read again as a, b, c.
void Tokenizer::unreadAll(const String& chars) {
    for (int i = chars.getLength() - 1; i >= 0; --i) {
        unread(chars[i]);
    }
}

bool Tokenizer::isWhitespace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool Tokenizer::isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool Tokenizer::isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// ---- character level ----

bool Tokenizer::skipWhitespace() {
    bool skipped = false;
    char c;
    while (readChar(c)) {
        if (!isWhitespace(c)) {
            unread(c);
            break;
        }
        skipped = true;
    }
    return skipped;
}

// Skips comments that follow each other directly. Whitespace between two comments stops it, so a
// caller that wants both gone alternates this with skipWhitespace until neither skips anything.
bool Tokenizer::skipComments() {
    bool skipped = false;
    for (;;) {
        char slash;
        if (!readChar(slash)) {
            return skipped;
        }
        if (slash != '/') {
            unread(slash);
            return skipped;
        }
        char second;
        if (!readChar(second)) {
            unread(slash);
            return skipped;
        }
        if (second == '*') {
            // An unterminated comment has used up the rest of the input, which still counts as
            // skipped.
            if (!skipBlockComment()) {
                return true;
            }
        } else if (second == '/') {
            if (!skipLineComment()) {
                return true;
            }
        } else {
            unread(second);
            unread(slash);
            return skipped;
        }
        skipped = true;
    }
}

// False when the input ends inside the comment.
bool Tokenizer::skipBlockComment() {
    char previous = 0;
    char c;
    while (readChar(c)) {
        if (previous == '*' && c == '/') {
            return true;
        }
        previous = c;
    }
    Util::printf("Warning! Non-terminated c comment /*\n");
    return false;
}

// False when the input ends before the end of the line. CR LF and LF CR both count as one end of line.
bool Tokenizer::skipLineComment() {
    char c;
    while (readChar(c)) {
        if (c == '\n' || c == '\r') {
            char partner;
            if (readChar(partner)) {
                // Two equal characters are two line ends, so the second one stays in the input.
                bool isPartner = partner != c && (partner == '\n' || partner == '\r');
                if (!isPartner) {
                    unread(partner);
                }
            }
            return true;
        }
    }
    Util::printf("Warning! Non-terminated c++ line comment //\n");
    return false;
}

// Takes the literal from the input only when all of it matches; otherwise everything read goes
// back and text is untouched. The end of the word is not tested, so "Color" also matches the start
// of "Colors" and leaves the s. On success text gets the input's spelling, not the literal's.
bool Tokenizer::matchLiteral(const char* literal, String& text, int mode) {
    String read;
    read.reserve(TokenCapacity);
    for (const char* p = literal; *p != '\0'; ++p) {
        char c;
        if (!readChar(c)) {
            unreadAll(read);
            return false;
        }
        read.append(c);
        bool same = mode == Exact ? c == *p : upper(c) == upper(*p);
        if (!same) {
            unreadAll(read);
            return false;
        }
    }
    text = read;
    return true;
}

// A failed match restores the input, so each keyword is tried from the same position. A longer
// keyword must stand before a shorter one that it begins with.
bool Tokenizer::matchKeyword(const Keyword* keywords, int count, int& kind, String& text) {
    for (int i = 0; i < count; ++i) {
        if (matchLiteral(keywords[i].text, text, IgnoreCase)) {
            kind = keywords[i].kind;
            return true;
        }
    }
    return false;
}

bool Tokenizer::readIdentifier(String& text) {
    char c;
    if (!readChar(c)) {
        return false;
    }
    if (!isLetter(c) && c != '_') {
        unread(c);
        return false;
    }
    String word;
    word.reserve(TokenCapacity);
    word.append(c);
    while (readChar(c)) {
        if (!isLetter(c) && !isDigit(c) && c != '_') {
            unread(c);
            break;
        }
        word.append(c);
    }
    text = word;
    return true;
}

// Checks the characters and not the value: "1.2.3" is one token, and so is a lone "-".
bool Tokenizer::readNumber(String& text) {
    // A digit, a point or a sign starts the number.
    char c;
    if (!readChar(c)) {
        return false;
    }
    if (!isDigit(c) && c != '.' && c != '+' && c != '-') {
        unread(c);
        return false;
    }
    String number;
    number.reserve(TokenCapacity);
    number.append(c);

    // Then digits and points, any number of them.
    bool more = false;
    // more records whether c holds a character still to be dealt with; at end of input it is false
    // and c is stale.
    while ((more = readChar(c))) {
        if (!isDigit(c) && c != '.') {
            break;
        }
        number.append(c);
    }

    // An exponent's e stays even when nothing fitting follows it.
    if (more && (c == 'e' || c == 'E')) {
        number.append(c);
        if (readChar(c)) {
            // A sign is taken even without a digit behind it, so "1e+" is one token; "12em" gives
            // "12e" and leaves the m.
            if (c == '+' || c == '-' || isDigit(c)) {
                number.append(c);
                appendDigits(number);
            } else {
                unread(c);
            }
        }
    } else if (more) {
        unread(c);
    }
    text = number;
    return true;
}

void Tokenizer::appendDigits(String& text) {
    char c;
    while (readChar(c)) {
        if (!isDigit(c)) {
            unread(c);
            return;
        }
        text.append(c);
    }
}

// Refuses leading whitespace without using it up, so the caller has to skip it first.
bool Tokenizer::readString(String& text) {
    char c;
    if (!readChar(c)) {
        return false;
    }
    if (c == '"') {
        return readQuoted(text);
    }
    if (isWhitespace(c)) {
        unread(c);
        return false;
    }
    readUnquoted(c, text);
    return true;
}

// After the opening quote. A text cut off by the end of input is put back whole, quote included.
bool Tokenizer::readQuoted(String& text) {
    // Keeps the characters as they stood in the input, since collected has its escapes already
    // replaced and could not restore them.
    String raw("\"");
    String collected;
    collected.reserve(TokenCapacity);
    char c;
    while (readChar(c)) {
        raw.append(c);
        if (c == '"') {
            text = collected;
            return true;
        }
        if (c == '\\') {
            if (!readChar(c)) {
                break;
            }
            raw.append(c);
            switch (c) {
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case 'r': c = '\r'; break;
            default: break;
            }
        }
        collected.append(c);
    }
    unreadAll(raw);
    return false;
}

// Only whitespace or the end of input ends the word, so a later quotation mark or slash belongs to
// it.
void Tokenizer::readUnquoted(char first, String& text) {
    String word;
    word.reserve(TokenCapacity);
    word.append(first);
    char c;
    while (readChar(c)) {
        if (isWhitespace(c)) {
            unread(c);
            break;
        }
        word.append(c);
    }
    text = word;
}

} // namespace wv
} // namespace kw
