/*
 * Checks the help line: a registered window has its procedure replaced by helpWindowProc, which on
 * a mouse move writes that window's text into the dialog's HELP_LINE_ID control and passes
 * messages on to the earlier procedure. The dialog and its help control are set up before the
 * mouse moves are sent, and the log is captured from the start.
 */
#include "config_tool/HelpLine.h"
#include "tests/config_tool/widgets/WidgetWindow.h"
#include "tests/support/LogCapture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

using namespace kw::wv;

namespace {

std::string helpText(HWND dialog) {
    char text[256] = {};
    GetDlgItemTextA(dialog, HELP_LINE_ID, text, sizeof text);
    return text;
}

} // namespace

TEST(HelpLine, MouseMovesShowTheTextAndMessagesReachTheOldProcedure) {
    kw::test::LogCapture log;
    widgettest::WidgetWindow dialog;
    dialog.control("STATIC", 0, HELP_LINE_ID);
    HWND edit = dialog.control("EDIT", 0, 1101);
    HWND other = dialog.control("EDIT", 0, 1027);
    setHelpDialog(dialog.get());
    addHelpInformation(edit, "Your description of the current picture frame");
    addHelpInformation(other, "Your description of the current picture");
    // A window keeps its first text: this second add is only logged, as the mouse move below
    // confirms.
    addHelpInformation(edit, "a second text");
    char expected[128];
    // The message prints the handle as a decimal int, so the expected text narrows it the same
    // way.
    std::snprintf(expected, sizeof expected, "Couldn't add help information for window %d\n",
                  static_cast<int>(reinterpret_cast<intptr_t>(edit)));
    EXPECT_EQ(log.text(), expected);
    EXPECT_EQ(GetWindowLongPtrA(edit, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(helpWindowProc));

    SendMessageA(edit, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(helpText(dialog.get()), "Your description of the current picture frame");
    SendMessageA(other, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(helpText(dialog.get()), "Your description of the current picture");
    // The edit field's own procedure still answers.
    SetWindowTextA(edit, "typed");
    char text[32] = {};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "typed");
}

TEST(HelpLine, AWindowWithoutARecordIsWarnedAboutAndItsMessageSwallowed) {
    kw::test::LogCapture log;
    widgettest::WidgetWindow dialog;
    HWND stray = dialog.control("EDIT", 0, 1);
    // The stray field was never registered, so the procedure is called directly; it returns 1 and
    // the field's text stays empty.
    EXPECT_EQ(helpWindowProc(stray, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("lost")), 1);
    char expected[128];
    std::snprintf(expected, sizeof expected, "Warning! Couldn't find help information for HWND 0x%lx\n",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(stray)));
    EXPECT_EQ(log.text(), expected);
    char text[32] = {};
    GetWindowTextA(stray, text, sizeof text);
    EXPECT_STREQ(text, "");
}
