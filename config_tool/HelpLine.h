// The help line: a one-line explanation of the control under the mouse, shown in the dialog's help text control.
// A registered window's procedure is replaced by helpWindowProc, which updates the line and passes every message
// on to the procedure the window had before.
#pragma once

#include "foundation/String.h"

#include <windows.h>

namespace kw::wv {

// The dialog item that shows the help text.
const int HELP_LINE_ID = 1118;

// The window whose item HELP_LINE_ID shows the texts (the configuration dialog).
void setHelpDialog(HWND dialog);
void addHelpInformation(HWND window, const String& text);
LRESULT CALLBACK helpWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace kw::wv
