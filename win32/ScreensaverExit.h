// Leaving the screensaver: every exit request goes through request(), which on Windows 95/98/Me asks for the
// screensaver password first; changePassword offers the system's dialog for changing it.
#pragma once

#include "library/RunMode.h"

#include <windows.h>

#include <cstdint>

namespace kw::wv {

class ScreensaverExit {
public:
    // Sets quit of the run whose mode it is given; both are the run's own.
    ScreensaverExit(const RunMode& mode, bool& quit) : _mode(mode), _quit(quit) {}
    // True when quit is now set. Outside the screensaver every request ends the run; in it, requests while the
    // password dialog is open, or shortly after it was cancelled, are ignored.
    bool request(HWND window);
    // True when the user may leave the screensaver.
    bool verifyPassword(HWND window);

private:
    const RunMode& _mode;
    bool& _quit;
    bool _passwordVerified = false;
    int32_t _disableTimeLimit = 0;
    // Until the first request sets a limit nothing is ignored, whatever the tick count reads.
    bool _guarded = false;
};

// Never returns: the process ends with exit code 0.
[[noreturn]] void changePassword(HWND parent);

} // namespace kw::wv
