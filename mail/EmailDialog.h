// The email dialog (resource 171): the sender and up to three recipients, remembered in the registry. On an
// accepted OK it leaves them in MailRequest and ends with IDOK; otherwise with IDCANCEL.
#pragma once

#include <windows.h>

namespace kw {
namespace wv {

INT_PTR CALLBACK emailDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog modally over owner; IDOK or IDCANCEL.
INT_PTR runEmailDialog(HINSTANCE instance, HWND owner);

} // namespace wv
} // namespace kw
