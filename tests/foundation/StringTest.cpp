/*
 * Pins down how the string class hashes, compares, stores, searches, edits, formats and reads its
 * text as a number. Several tests change one object step by step and check it after each step, so
 * the order of their lines matters. Capacities and returned lengths are checked as exact numbers,
 * so a different growth rule or format limit fails here.
 */
#include "foundation/String.h"

#include <gtest/gtest.h>

using kw::String;

TEST(String, HashCodesFollowTheTextAndAreRecomputedAfterChanges) {
    EXPECT_EQ(String().hashCode(), 1);
    EXPECT_EQ(String("a").hashCode(), 97);
    EXPECT_EQ(String("ab").hashCode(), 97 * 31 + 98);
    EXPECT_EQ(String("\xE9").hashCode(), 23); // -23, negated

    // The hash is read before each change so that a cached value left standing would show: "ab"
    // gives 97 * 31 + 98 = 3105, and going back to "a" must give 97 again.
    String s("a");
    EXPECT_EQ(s.hashCode(), 97);
    s.append('b');
    EXPECT_EQ(s.hashCode(), 3105);
    s.setText("a");
    EXPECT_EQ(s.hashCode(), 97);
    s.assignEscaped(String("ab"));
    EXPECT_EQ(s.hashCode(), 3105);
    s.toLowerCase();
    s.replace('b', 'a');
    EXPECT_EQ(s.hashCode(), 97 * 31 + 97);
}

TEST(String, EqualityComparesCachedHashLengthAndCharacters) {
    EXPECT_TRUE(String("abc") == String("abc"));
    EXPECT_FALSE(String("abc") == String("abd"));
    EXPECT_TRUE(String() == "");
    EXPECT_TRUE(String("Tex") == "Tex");
    EXPECT_FALSE(String("Tex") == "tex");
    EXPECT_TRUE(String("Face").equalsIgnoreCase("fACE"));
    EXPECT_FALSE(String("Face").equalsIgnoreCase("Faces"));
    EXPECT_FALSE(String("\xE9").equalsIgnoreCase("\xC9")); // only a-z fold
    String a("name");
    kw::Hashable* other = &a;
    EXPECT_TRUE(String("name").equals(other));
}

TEST(String, ConstructionCopiesRangesAndKeepsOwnBlocks) {
    // The end index is exclusive: 1 to 4 takes the characters at 1, 2 and 3.
    String part("abcdef", 1, 4);
    EXPECT_STREQ(part.getText(), "bcd");
    String copy(part);
    copy.append('x');
    EXPECT_STREQ(part.getText(), "bcd");
    EXPECT_STREQ(copy.getText(), "bcdx");
    EXPECT_EQ(String().getCapacity(), 0);
    String exact("12345");
    EXPECT_EQ(exact.getCapacity(), 5);
}

TEST(String, AppendDoublesCapacityAndCopesWithItself) {
    String s;
    s.append('a');
    EXPECT_EQ(s.getCapacity(), 1);
    s.append('b');
    s.append('c');
    EXPECT_EQ(s.getCapacity(), 4);
    // Three characters appended to themselves need six, more than the capacity of 4, so the block
    // being read is also the one that has to grow, to 8.
    s.append(s);
    EXPECT_STREQ(s.getText(), "abcabc");
    EXPECT_EQ(s.getCapacity(), 8);
    EXPECT_EQ(s.getLength(), 6);
}

TEST(String, SearchesAndAffixes) {
    String s("picture frame");
    int start = -1, end = -1;
    ASSERT_TRUE(s.find(String("frame"), start, end));
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 13);
    // An empty text is found at the very start, with start and end both 0.
    ASSERT_TRUE(s.find(String(), start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_FALSE(String("ab").find(String("abc"), start, end));
    EXPECT_TRUE(s.startsWith(String()));
    EXPECT_TRUE(s.endsWith(String()));
    EXPECT_TRUE(s.endsWith(String("frame")));
    EXPECT_FALSE(String("me").endsWith(String("frame")));
    EXPECT_TRUE(s.contains(' '));
    EXPECT_FALSE(s.contains('z'));
}

TEST(String, CopyToNeedsRoomForTheTerminator) {
    String s("abc");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // Three characters and the terminator need four bytes; a refused copy must not touch the
    // buffer.
    EXPECT_FALSE(s.copyTo(buffer, 3));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(s.copyTo(buffer, 4));
    EXPECT_STREQ(buffer, "abc");
}

TEST(String, TrimReplaceAndEscape) {
    String s("//a//");
    // The second argument caps how many characters go: one of two here, while the cap of 5 below
    // removes just the two present and returns that count.
    s.trimLeading('/', 1);
    EXPECT_STREQ(s.getText(), "/a//");
    EXPECT_EQ(s.trimTrailing('/', 5), 2);
    EXPECT_STREQ(s.getText(), "/a");
    String escaped;
    escaped.assignEscaped(String("say \"hi\\\""));
    EXPECT_STREQ(escaped.getText(), "say \\\"hi\\\\\\\"");
    String one;
    one.assignEscaped(String("\"\\"));
    EXPECT_EQ(one.getLength(), 4);
    EXPECT_STREQ(one.getText(), "\\\"\\\\");
}

TEST(String, FormatCutsLongTextSafely) {
    String s;
    EXPECT_EQ(s.format("%s-%d", "tex", 7), 5);
    EXPECT_STREQ(s.getText(), "tex-7");
    std::string big(5000, 'x');
    // Longer text is cut to 4095 characters, and the result is the length kept, not the 5000 asked
    // for.
    EXPECT_EQ(s.format("%s", big.c_str()), 4095);
    EXPECT_EQ(s.getLength(), 4095);
}

TEST(String, ToFloatFollowsTheDecimalRules) {
    struct Case {
        const char* text;
        bool written;
        float value;
    } cases[] = {
        {"-0.5", true, -0.5f}, {"+3", true, 3.0f},     {".", false, 0},       {"-", false, 0},
        {"abc", false, 0},     {"", false, 0},         {"1.5e2", true, 150.f}, {"1.5e", true, 1.5f},
        {"1.5e-2", true, 1.5f}, {"2.5cm", true, 2.5f}, {"1e5", true, 1.0f},   {".25", true, 0.25f},
        {"0.1", true, 0.1f},   {"12", true, 12.0f},
    };
    // The -99 put in beforehand shows whether toFloat wrote anything. Among these cases an
    // exponent counts only after a fraction and without a sign: "1.5e2" is 150, but "1e5" stays 1
    // and "1.5e-2" stays 1.5.
    for (const Case& c : cases) {
        float out = -99.0f;
        String(c.text).toFloat(out);
        if (c.written) {
            EXPECT_FLOAT_EQ(out, c.value) << c.text;
        } else {
            EXPECT_EQ(out, -99.0f) << c.text;
        }
    }
}
