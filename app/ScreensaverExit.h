// Leaving the screensaver: every exit request goes through winMainExit, which on Windows 95/98/Me asks for the
// screensaver password first; changePassword offers the system's dialog for changing it.
#pragma once

#include <windows.h>

namespace kw::wv {

// True when quit is now set. Requests while the password dialog is open, or shortly after it was cancelled,
// are ignored.
bool winMainExit(HWND window);
// True when the user may leave the screensaver.
bool verifyPassword(HWND window);
// Never returns: the process ends with exit code 0.
[[noreturn]] void changePassword(HWND parent);

} // namespace kw::wv
