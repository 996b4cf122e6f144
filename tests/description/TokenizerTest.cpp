/*
 * Drives the tokenizer's character readers and its token calls through a small subclass that knows
 * only words and numbers. Most tests run a table of inputs and check three things: the result, the
 * text read and what is left in the stream. The last matters most, since a reader that fails must
 * put back all it took. The later tests turn to nextToken, accept, expect and pushBack, which
 * share one pushed-back token.
 */
#include "description/Tokenizer.h"

#include "DescriptionTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>

namespace kw {
namespace wv {
namespace {

// Identifiers and numbers separated by white space: enough grammar to drive the token protocol.
class WordTokenizer : public Tokenizer {
public:
    // Tests must qualify these names, because a plain Number in this namespace means the Reader
    // value declared further down.
    enum { Word = 1, Number = 2 };
    explicit WordTokenizer(std::istream* stream) : Tokenizer(stream) {}

protected:
    // Skips leading blanks, then tries a word before a number. A failed readIdentifier leaves the
    // input as it was, so readNumber starts at the same character. The result is false at the end
    // of input and also at a character that starts neither.
    bool readToken(int& kind, String& text) override {
        skipWhitespace();
        if (readIdentifier(text)) {
            kind = Word;
            return true;
        }
        if (readNumber(text)) {
            kind = Number;
            return true;
        }
        return false;
    }
};

// Reads straight from the stream buffer, so it still works when the tokenizer has already run into
// the end and set the stream's state flags. It uses up the stream, so it has to be the last check
// on it.
std::string rest(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TokenizerTest : public testing::DescriptionTest {};

// One row for a reader: "token" counts only when "ok" is true, while "remaining" is checked in
// both cases.
struct ReaderCase {
    const char* input;
    bool ok;
    const char* token;
    const char* remaining;
};

enum Reader { Number, Identifier, Quoted };

bool runReader(Reader reader, Tokenizer& t, String& text) {
    switch (reader) {
    case Number: return t.readNumber(text);
    case Identifier: return t.readIdentifier(text);
    case Quoted: return t.readString(text);
    }
    return false;
}

// Runs one row on a fresh stream and tokenizer, so nothing put back by one row can leak into the
// next.
void expectReader(Reader reader, const ReaderCase& c) {
    std::istringstream in(c.input);
    WordTokenizer t(&in);
    String text("untouched");
    EXPECT_EQ(c.ok, runReader(reader, t, text)) << c.input;
    if (c.ok) {
        EXPECT_STREQ(c.token, text.getText()) << c.input;
        // The length is checked on its own because the string comparison above stops at the first
        // null character.
        EXPECT_EQ(static_cast<int>(std::string(c.token).size()), text.getLength()) << c.input;
    }
    EXPECT_EQ(c.remaining, rest(in)) << c.input;
}

// The reader collects characters that could belong to a number and does not check that they form
// one. A lone sign or point passes, as does "1.2.3". A sign counts only at the start or right
// after the exponent letter, so "+-1" gives "+". In "2ex" the "e" is taken although no digits
// follow, and reading stops at "x".
TEST_F(TokenizerTest, ReadNumberTakesSignsPointsDigitsAndExponent) {
    const ReaderCase cases[] = {
        {"-", true, "-", ""},
        {".", true, ".", ""},
        {"+", true, "+", ""},
        {"-x", true, "-", "x"},
        {"+-1", true, "+", "-1"},
        {"1.5e-3;", true, "1.5e-3", ";"},
        {"12abc", true, "12", "abc"},
        {"1.2.3 4", true, "1.2.3", " 4"},
        {"2ex", true, "2e", "x"},
        {"2E+", true, "2E+", ""},
        {"7e12)", true, "7e12", ")"},
        {"0.5e", true, "0.5e", ""},
        {"x1", false, "", "x1"},
        {"", false, "", ""},
    };
    for (const ReaderCase& c : cases) {
        expectReader(Number, c);
    }
}

// A digit may follow but not lead, so "1a" fails and both characters stay in the stream.
TEST_F(TokenizerTest, ReadIdentifierTakesLettersDigitsAndUnderscores) {
    const ReaderCase cases[] = {
        {"_a1 b", true, "_a1", " b"},
        {"Bone{", true, "Bone", "{"},
        {"abc", true, "abc", ""},
        {"1a", false, "", "1a"},
        {"", false, "", ""},
    };
    for (const ReaderCase& c : cases) {
        expectReader(Identifier, c);
    }
}

// Text in quotes may span lines, and a backslash before a letter with no special meaning just
// gives that letter, so \q becomes q. Without an opening quote the word runs to the next blank,
// braces and brackets included. An empty pair of quotes succeeds with empty text, while a leading
// blank or the end of input fails.
TEST_F(TokenizerTest, ReadStringHandlesQuotesEscapesAndWords) {
    const ReaderCase cases[] = {
        {"\"a\\\"b\\\\c\" x", true, "a\"b\\c", " x"},
        {"\"tab\\tcr\\rlf\\nq\\q\"", true, "tab\tcr\rlf\nqq", ""},
        {"\"two\nlines\"", true, "two\nlines", ""},
        {"\"\"rest", true, "", "rest"},
        {"abc{def}=(x) y", true, "abc{def}=(x)", " y"},
        {"word", true, "word", ""},
        {"\"never closed", false, "", "\"never closed"},
        {"\"ends in escape\\", false, "", "\"ends in escape\\"},
        {" x", false, "", " x"},
        {"\tx", false, "", "\tx"},
        {"", false, "", ""},
    };
    for (const ReaderCase& c : cases) {
        expectReader(Quoted, c);
    }
}

// The literal need not end at a word boundary: "Mesh" matches the start of "Meshes" and leaves
// "es". On success the text has the spelling found in the input, so "TEXTURE" comes back in
// capitals when case is ignored. An empty literal matches and takes nothing.
TEST_F(TokenizerTest, MatchLiteralComparesAPrefixAndPutsBackOnFailure) {
    struct Case {
        const char* input;
        const char* literal;
        int mode;
        bool ok;
        const char* text;
        const char* remaining;
    } cases[] = {
        {"TEXTURE x", "Texture", Tokenizer::IgnoreCase, true, "TEXTURE", " x"},
        {"Textur", "Texture", Tokenizer::IgnoreCase, false, "", "Textur"},
        {"TEXTURE", "Texture", Tokenizer::Exact, false, "", "TEXTURE"},
        {"Texture", "Texture", Tokenizer::Exact, true, "Texture", ""},
        {"Meshes", "Mesh", Tokenizer::IgnoreCase, true, "Mesh", "es"},
        {"Mask", "Mesh", Tokenizer::IgnoreCase, false, "", "Mask"},
        {"{a", "{", Tokenizer::IgnoreCase, true, "{", "a"},
        {"abc", "", Tokenizer::Exact, true, "", "abc"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.input);
        WordTokenizer t(&in);
        String text("untouched");
        EXPECT_EQ(c.ok, t.matchLiteral(c.literal, text, c.mode)) << c.input;
        if (c.ok) {
            EXPECT_STREQ(c.text, text.getText()) << c.input;
        }
        EXPECT_EQ(c.remaining, rest(in)) << c.input;
    }
}

// Hands out one character at a time and can take back only the last one: a stream with a small put-back area, as
// the deciphering stream has at a refill.
class ShortPutBackBuffer : public std::streambuf {
public:
    explicit ShortPutBackBuffer(const std::string& text) : _text(text), _next(0), _current(0) {}

protected:
    // Called when the one-character get area is used up. Each call replaces that area, so the
    // character before it can no longer be put back into the stream.
    int_type underflow() override {
        if (_next >= _text.size()) {
            return traits_type::eof();
        }
        _current = _text[_next++];
        // The read position starts at the single character with nothing before it, so after
        // reading it the stream can step back once at most.
        setg(&_current, &_current, &_current + 1);
        return traits_type::to_int_type(_current);
    }

private:
    std::string _text;
    size_t _next;
    char _current;
};

// The failures come late: the last case matches 19 characters before "X" differs from "e". The
// stream can take back only one, so the tokenizer has to hold the rest itself.
TEST_F(TokenizerTest, FailedReadsPutBackMoreThanTheStreamCanTake) {
    struct Case {
        const char* input;
        const char* literal; // readString when null
    } cases[] = {
        {"\"never closed", nullptr},
        {"\"ends in escape\\", nullptr},
        {"PictureFrameInstancX", "PictureFrameInstance"},
    };
    for (const Case& c : cases) {
        ShortPutBackBuffer buffer(c.input);
        std::istream in(&buffer);
        WordTokenizer t(&in);
        String text;
        bool ok = c.literal != nullptr ? t.matchLiteral(c.literal, text, Tokenizer::Exact) : t.readString(text);
        EXPECT_FALSE(ok) << c.input;
        // Everything comes again, in order, and nothing more.
        EXPECT_TRUE(t.matchLiteral(c.input, text, Tokenizer::Exact)) << c.input;
        // Matching the full input with the same tokenizer shows that its readers draw on the
        // characters it holds before they go on to the stream.
        EXPECT_STREQ(c.input, text.getText());
        EXPECT_FALSE(t.readNumber(text)) << c.input;
    }
}

TEST_F(TokenizerTest, SkipCommentsConsumesWholeCommentsOnly) {
    struct Case {
        const char* input;
        bool skipped;
        const char* remaining;
    } cases[] = {
        {"/* a **/ x", true, " x"},
        {"// c\r\nx", true, "x"},
        {"// c\n\rx", true, "x"},
        {"// c\nx", true, "x"},
        {"// c\rx", true, "x"},
        {"// c\n\nx", true, "\nx"},
        {"/x", false, "/x"},
        {"/", false, "/"},
        {"x", false, "x"},
        {"/* a /* b */x", true, "x"},
        {"/*/ still inside */y", true, "y"},
        {"/* a *//* b */// c\nx", true, "x"},
        {"/* a */ /* b */", true, " /* b */"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.input);
        WordTokenizer t(&in);
        EXPECT_EQ(c.skipped, t.skipComments()) << c.input;
        EXPECT_EQ(c.remaining, rest(in)) << c.input;
    }
    // Every comment in the table is closed, so no warning may be logged.
    EXPECT_EQ("", log());
}

TEST_F(TokenizerTest, UnterminatedCommentsWarnAndEndAtTheEndOfInput) {
    struct Case {
        const char* input;
        const char* warning;
    } cases[] = {
        {"/* open *", "Warning! Non-terminated c comment /*\n"},
        {"// open", "Warning! Non-terminated c++ line comment //\n"},
    };
    for (const Case& c : cases) {
        // The log gathers text over the whole test, so it is emptied for each row before its
        // warning is compared.
        clearLog();
        std::istringstream in(c.input);
        WordTokenizer t(&in);
        // An open comment still counts as skipped: the rest of the input is gone and only the
        // warning tells the difference.
        EXPECT_TRUE(t.skipComments()) << c.input;
        EXPECT_EQ("", rest(in)) << c.input;
        EXPECT_EQ(c.warning, log()) << c.input;
    }
}

// The form feed is not on the list of blanks, so it stops the skipping, and a second call finds
// nothing to take.
TEST_F(TokenizerTest, SkipWhitespaceTakesOnlyBlanksLineBreaksAndTabs) {
    std::istringstream in(" \t\r\n \fx");
    WordTokenizer t(&in);
    EXPECT_TRUE(t.skipWhitespace());
    EXPECT_FALSE(t.skipWhitespace());
    EXPECT_EQ("\fx", rest(in));
}

TEST_F(TokenizerTest, AcceptOfAnotherKindLeavesTheTokenForTheNextRead) {
    std::istringstream in("abc 12");
    WordTokenizer t(&in);
    String text;
    EXPECT_FALSE(t.accept(WordTokenizer::Number, text));
    // The text is filled in even when the kind does not match, so a caller must go by the result
    // and not by the text.
    EXPECT_STREQ("abc", text.getText());
    int kind = Tokenizer::NoToken;
    ASSERT_TRUE(t.nextToken(kind, text));
    EXPECT_EQ(WordTokenizer::Word, kind);
    EXPECT_STREQ("abc", text.getText());
    EXPECT_TRUE(t.accept(WordTokenizer::Number, text));
    EXPECT_STREQ("12", text.getText());
    EXPECT_FALSE(t.accept(WordTokenizer::Number, text));
    EXPECT_FALSE(t.nextToken(kind, text));
    // At the end of input the kind is reset, so the Word left from the earlier read does not
    // linger.
    EXPECT_EQ(Tokenizer::NoToken, kind);
}

TEST_F(TokenizerTest, ExpectRaisesItsMessageAndKeepsTheToken) {
    std::istringstream in("abc");
    WordTokenizer t(&in);
    String text;
    const char* message = "expecting a number";
    try {
        t.expect(WordTokenizer::Number, text, message);
        FAIL() << "no parse error";
    } catch (const ParseError& e) {
        EXPECT_EQ(message, e.getMessage());
    }
    // The failed expect put the token back before raising its error, so the same word can still be
    // read as the right kind.
    t.expect(WordTokenizer::Word, text, "expecting a word");
    EXPECT_STREQ("abc", text.getText());
    // Running out of input is a parse error here too, whereas accept just returns false.
    EXPECT_THROW(t.expect(WordTokenizer::Word, text, "at the end"), ParseError);
}

TEST_F(TokenizerTest, ASecondPushBackReplacesTheFirst) {
    // The input is empty, so any token that arrives can only have come from pushBack.
    std::istringstream in("");
    WordTokenizer t(&in);
    t.pushBack(WordTokenizer::Word, String("first"));
    t.pushBack(WordTokenizer::Number, String("2"));
    int kind = Tokenizer::NoToken;
    String text;
    ASSERT_TRUE(t.nextToken(kind, text));
    EXPECT_EQ(WordTokenizer::Number, kind);
    EXPECT_STREQ("2", text.getText());
    // There is room for one token only: "first" was overwritten and does not come back after "2".
    EXPECT_FALSE(t.nextToken(kind, text));
}

} // namespace
} // namespace wv
} // namespace kw
