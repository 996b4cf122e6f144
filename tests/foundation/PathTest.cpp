/*
 * Checks a path's text after construction, after appending and after splitting at a counted slash,
 * each test on paths of its own.
 */
#include "foundation/Path.h"

#include <gtest/gtest.h>

using kw::Path;

TEST(Path, NormalisesSlashesDrivesAndEmptyText) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\dir\\sub\\\\", "C:/dir/sub"}, {"c:", "c:/"}, {"1:", "1:"}, {"", "/."}, {"/", "/."},
        {"C:\\", "C:/"},                    {"a/b", "a/b"}, {"Z:", "Z:/"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Path(c.in).getText(), c.out) << c.in;
    }
}

TEST(Path, AppendReplacesTheRootDot) {
    Path root("");
    root.append(Path("b"));
    EXPECT_STREQ(root.getText(), "b");
    Path a("a");
    a.append(Path("b"));
    EXPECT_STREQ(a.getText(), "a/b");
    // The argument is the object being changed, so its old text must survive until it has been
    // copied behind itself.
    a.append(a);
    EXPECT_STREQ(a.getText(), "a/b/a/b");
}

// In a/b/c, 1 and -2 both cut at the first slash, 2 and -1 at the last. Zero, a count beyond the
// slashes present and a cut leaving an empty head are refused.
TEST(Path, SplitCountsSlashesFromEitherEnd) {
    struct Case {
        const char* path;
        int n;
        bool ok;
        const char* head;
        const char* tail;
    } cases[] = {
        {"a/b/c", -1, true, "a/b", "c"}, {"a/b/c", 1, true, "a", "b/c"}, {"a/b/c", -2, true, "a", "b/c"},
        {"a/b/c", 2, true, "a/b", "c"},  {"a/b", 2, false, "", ""},      {"a/b", 0, false, "", ""},
        {"/x", 1, false, "", ""},
    };
    for (const Case& c : cases) {
        // A refused split must leave both outputs as they were.
        Path head("untouched"), tail("untouched");
        EXPECT_EQ(Path(c.path).split(c.n, head, tail), c.ok) << c.path << " " << c.n;
        EXPECT_STREQ(head.getText(), c.ok ? c.head : "untouched");
        EXPECT_STREQ(tail.getText(), c.ok ? c.tail : "untouched");
    }
}
