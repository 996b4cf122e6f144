/*
 * Runs bytes through the URL and Base64 coders and back, against fixed examples and against runs
 * holding every byte value. Base64 text contains +, / and =, which a form body would misread, so
 * it goes through the URL encoder afterwards; one check chains the two in that order.
 */
#include "mail/Base64.h"
#include "mail/URL.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace wv {
namespace {

// Passes the length along both ways, so zero bytes survive. The output starts filled to show that
// encode replaces its content instead of appending.
std::string encoded(const std::string& text) {
    String out("left over");
    EXPECT_TRUE(URL::encode(String(text.c_str(), 0, static_cast<int>(text.size())), out));
    return std::string(out.getText(), static_cast<size_t>(out.getLength()));
}

std::string base64(const std::string& bytes) {
    String text;
    Base64::encode(bytes.data(), static_cast<int>(bytes.size()), text);
    return text.getText();
}

// A space becomes +, so a real plus has to be escaped as %2B or decoding would turn it into a
// space.
TEST(URL, EncodeKeepsLettersDigitsAndFourMarksAndEscapesEveryOtherByteInUpperCaseHex) {
    const struct {
        std::string text, expected;
    } cases[] = {
        {"", ""},
        {"azAZ09-.*_", "azAZ09-.*_"},
        {"Ann Lee", "Ann+Lee"},
        {"Lee, Ann", "Lee%2C+Ann"},
        {"a+b/c=", "a%2Bb%2Fc%3D"},
        {"~!@#$&'()?", "%7E%21%40%23%24%26%27%28%29%3F"},
        {"\n\r\t", "%0A%0D%09"},
        {std::string("\0\x7f\x80\xff", 4), "%00%7F%80%FF"},
        {"caf\xe9", "caf%E9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, encoded(c.text)) << c.text;
    }
}

// The separator depends on the text so far: an address that already has a question mark continues
// with an ampersand. Names are encoded like values, and an empty value keeps its equals sign.
TEST(URL, AppendVariableStartsWithAQuestionMarkThenJoinsWithAmpersands) {
    String text;
    URL::appendVariable(text, "sender Name", "Ann Lee");
    EXPECT_STREQ("?sender+Name=Ann+Lee", text.getText());
    URL::appendVariable(text, "to", "a@b.cd,e@f.gh");
    EXPECT_STREQ("?sender+Name=Ann+Lee&to=a%40b.cd%2Ce%40f.gh", text.getText());
    String address("http://host/page?x=1");
    URL::appendVariable(address, "y", "");
    EXPECT_STREQ("http://host/page?x=1&y=", address.getText());
}

// Decoding also takes lower-case hex, which encode does not write. An escape cut short or with a
// non-hex digit makes it return false.
TEST(URL, DecodeReversesEncodeAndRefusesBrokenEscapes) {
    std::string all;
    for (int c = 0; c < 256; ++c) {
        all.push_back(static_cast<char>(c));
    }
    String text;
    ASSERT_TRUE(URL::decode(String(encoded(all).c_str()), text));
    EXPECT_EQ(all, std::string(text.getText(), static_cast<size_t>(text.getLength())));
    EXPECT_TRUE(URL::decode("a%2cb+c", text));
    EXPECT_STREQ("a,b c", text.getText());
    for (const char* broken : {"%", "%4", "%G0", "ab%zz"}) {
        EXPECT_FALSE(URL::decode(broken, text)) << broken;
    }
}

// One byte left over gives two characters and ==, two give three characters and a single =.
TEST(Base64, GroupsOfThreeBytesGiveFourCharactersWithPaddingForTheRest) {
    const struct {
        std::string bytes, expected;
    } cases[] = {
        {"", ""},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {std::string("\0", 1), "AA=="},
        {"\xfb\xff\xfe", "+//+"},
        {"any carnal pleasure.", "YW55IGNhcm5hbCBwbGVhc3VyZS4="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, base64(c.bytes)) << c.bytes;
    }
    // A one-byte archive in a form body: two characters and the padding, escaped.
    EXPECT_EQ("TQ%3D%3D", encoded(base64("M")));
}

TEST(Base64, DecodeRestoresEveryByteAndRefusesWhatIsNotBase64) {
    std::string all;
    // 769 bytes are 256 groups of three and one byte more, so the longest run also ends in
    // padding.
    for (int c = 0; c < 256 * 3 + 1; ++c) {
        // Since 7 is odd, its multiples pass through all 256 byte values before repeating.
        all.push_back(static_cast<char>(c * 7));
    }
    for (size_t length : {0u, 1u, 2u, 3u, 100u, static_cast<unsigned>(all.size())}) {
        std::string text = base64(all.substr(0, length));
        String bytes;
        ASSERT_TRUE(Base64::decode(text.data(), static_cast<int>(text.size()), bytes)) << length;
        EXPECT_EQ(all.substr(0, length), std::string(bytes.getText(), static_cast<size_t>(bytes.getLength())));
    }
    // Wrong lengths, padding anywhere but at the end, and even a space or line break are refused,
    // and the output must then be empty.
    for (const char* broken : {"TQ=", "TQ", "T===", "TQ==TQ==", "TW u", "TWF\n", "=QQQ", "TQ=Q"}) {
        String bytes;
        EXPECT_FALSE(Base64::decode(broken, static_cast<int>(std::string(broken).size()), bytes)) << broken;
        EXPECT_EQ(0, bytes.getLength());
    }
}

} // namespace
} // namespace wv
} // namespace kw
