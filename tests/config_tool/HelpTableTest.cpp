/*
 * Checks a table of help texts keyed by window handle: adding and looking up records, the log
 * lines for a duplicate or unknown handle, and detecting when the mouse enters a different window.
 */
#include "config_tool/HelpTable.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kw::wv::HelpInformation;
using kw::wv::HelpTable;

TEST(HelpTable, RecordsAreKeyedByTheHandleInHexAndTheFirstTextStays) {
    kw::test::LogCapture log;
    HelpTable table;
    int proc = 0;
    EXPECT_TRUE(table.add(0x1a2b, &proc, "Move to the next picture frame"));
    // The refused call passes a null procedure and another text, so the record checks below would
    // expose an overwrite.
    EXPECT_FALSE(table.add(0x1a2b, nullptr, "a second text"));
    // The message gives the handle in decimal, 0x1a2b = 6699, unlike the hex key.
    EXPECT_EQ(log.text(), "Couldn't add help information for window 6699\n");

    const HelpInformation* record = table.find(0x1a2b);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->key.getText(), "1a2b");
    EXPECT_STREQ(record->text.getText(), "Move to the next picture frame");
    EXPECT_EQ(record->oldWindowProc, &proc);
}

TEST(HelpTable, AnUnknownWindowIsReportedOnce) {
    kw::test::LogCapture log;
    HelpTable table;
    table.add(0x10, nullptr, "");
    EXPECT_EQ(table.find(0xbeef), nullptr);
    EXPECT_EQ(log.text(), "Warning! Couldn't find help information for HWND 0xbeef\n");
}

TEST(HelpTable, TheLineChangesOnlyWhenTheMouseEntersAnotherWindow) {
    HelpTable table;
    table.add(1, nullptr, "one");
    table.add(2, nullptr, "two");
    // An empty text still counts as a window, so entering 3 adds an empty string.
    table.add(3, nullptr, "");
    // The mouse crosses 1, stays on it, crosses 2 and the dialog (3), then comes back to 1.
    std::vector<std::string> shown;
    for (uintptr_t window : {1, 1, 1, 2, 2, 3, 3, 1}) {
        const HelpInformation* record = table.find(window);
        ASSERT_NE(record, nullptr);
        if (table.enter(*record)) {
            shown.push_back(record->text.getText());
        }
    }
    // Eight mouse positions give four changes; returning to 1 counts again.
    EXPECT_EQ(shown, (std::vector<std::string>{"one", "two", "", "one"}));
}
