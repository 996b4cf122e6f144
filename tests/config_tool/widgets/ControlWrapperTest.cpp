/*
 * Runs the control wrappers against real system controls made on a hidden parent, so the sorting,
 * limits and ranges seen here are the controls' own. Text, indexes and positions come back through
 * reference arguments, with the return value telling whether the call worked.
 */
#include "config_tool/ComboBox.h"
#include "config_tool/EditControl.h"
#include "config_tool/Trackbar.h"
#include "tests/config_tool/widgets/WidgetWindow.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

using kw::String;
using namespace kw::wv;

TEST(ComboBox, ItemsAreFoundByTheirExactTextAndSelected) {
    widgettest::WidgetWindow parent;
    ComboBox combo(parent.control("COMBOBOX", CBS_DROPDOWNLIST | CBS_SORT, 1040));
    String text("unchanged");
    EXPECT_FALSE(combo.getSelectedText(text)) << "nothing is selected yet";
    EXPECT_STREQ(text.getText(), "unchanged");

    int data[2];
    ASSERT_TRUE(combo.addItem("Jiglet", &data[0]));
    ASSERT_TRUE(combo.addItem("Gold Frame", &data[1]));
    int index = -1;
    ASSERT_TRUE(combo.findItem("Jiglet", index));
    EXPECT_EQ(index, 1) << "the control sorts its items";
    // Jiglet went in first but now stands second, so this shows that its data pointer moved with
    // it. Only the address matters; the array is never filled.
    EXPECT_EQ(SendMessageA(combo.getWindow(), CB_GETITEMDATA, index, 0), reinterpret_cast<LRESULT>(&data[0]));
    EXPECT_FALSE(combo.findItem("jiglet", index)) << "case counts";
    EXPECT_FALSE(combo.selectText("Frame"));

    ASSERT_TRUE(combo.selectText("Gold Frame"));
    ASSERT_TRUE(combo.getSelectedText(text));
    EXPECT_STREQ(text.getText(), "Gold Frame");
    // CB_SETCURSEL answers CB_ERR for -1 even when it clears the selection, so success here can't
    // be read from that value alone.
    EXPECT_TRUE(combo.setSelection(-1));
    EXPECT_FALSE(combo.getSelectedText(text));
    EXPECT_FALSE(combo.getItemText(5, text));
}

TEST(EditControl, AnEmptyFieldLeavesTheStoredTextAlone) {
    widgettest::WidgetWindow parent;
    EditControl edit(parent.control("EDIT", ES_AUTOHSCROLL, 1101));
    String stored("My first frame");
    // An empty field still returns true, so the caller can't tell from the result that nothing was
    // copied.
    EXPECT_TRUE(edit.getLine(0, stored));
    EXPECT_STREQ(stored.getText(), "My first frame");

    ASSERT_TRUE(edit.setLimit(40));
    ASSERT_TRUE(edit.setText("Dancing cat"));
    EXPECT_TRUE(edit.getLine(0, stored));
    EXPECT_STREQ(stored.getText(), "Dancing cat");

    // Typing past the limit is cut at 40 characters; setting the text directly is not limited.
    SetFocus(edit.getWindow());
    // 0 to -1 selects everything, so the new text replaces the old.
    SendMessageA(edit.getWindow(), EM_SETSEL, 0, -1);
    SendMessageA(edit.getWindow(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(std::string(50, 'x').c_str()));
    edit.getLine(0, stored);
    EXPECT_EQ(stored.getLength(), 40);
}

TEST(Trackbar, PositionsGoThroughTheControl) {
    // Registers the trackbar class, without which the control can't be created.
    InitCommonControls();
    widgettest::WidgetWindow parent;
    Trackbar trackbar(parent.control(TRACKBAR_CLASSA, TBS_HORZ, 1003));
    int position = -1;
    ASSERT_TRUE(trackbar.setPosition(70));
    ASSERT_TRUE(trackbar.getPosition(position));
    EXPECT_EQ(position, 70);
    trackbar.setPosition(500);
    trackbar.getPosition(position);
    EXPECT_EQ(position, 100) << "the default range ends at 100";
}
