/*
 * Decides whether a request to leave ends the run. Outside the screensaver mode request sets the
 * run's quit flag at once; in it, a time limit first turns away requests that come too early, then
 * verifyPassword runs the system's password dialog where one applies. The limit is pushed far
 * ahead before the dialog opens and pulled close after it fails, so this order must stay.
 * changePassword stands apart and ends the process.
 */
#include "win32/ScreensaverExit.h"

#include "win32/MessagePump.h"
#include "win32/Registry.h"
#include "foundation/Clock.h"
#include "foundation/Util.h"

#include <cstdint>

namespace kw::wv {

namespace {

bool onNtPlatform() {
    // If the call fails the platform id stays zero, which is not NT's, and the password check goes
    // ahead.
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// The library is released after the one call; these components exist only on Windows 95, 98 and Me.
template <typename Entry>
HMODULE loadEntry(const char* library, const char* name, Entry& entry) {
    entry = nullptr;
    // The module is returned even when the name is not in it: the caller frees it and tells the
    // two failures apart by it.
    HMODULE module = LoadLibraryA(library);
    if (module) entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return module;
}

} // namespace

bool ScreensaverExit::request(HWND window) {
    if (_mode != RunMode::Screensaver) {
        _quit = true;
        return true;
    }
    const int32_t now = static_cast<int32_t>(Clock::getTickCount());
    Util::printf("winMainExit() currentTime = %d  disableTimeLimit = %d\n", now, _disableTimeLimit);
    if (_guarded && Clock::tickBefore(static_cast<uint32_t>(now), static_cast<uint32_t>(_disableTimeLimit))) {
        Util::printf("disabled\n");
        return false;
    }
    // Input arriving through the password dialog's own message loop must not start a second check.
    _disableTimeLimit = static_cast<int32_t>(static_cast<uint32_t>(now) + 1000000u);
    // At a tick count of 5000 the limit is now 1005000, so requests are turned away for some 16
    // minutes while the dialog is open.
    _guarded = true;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    if (verifyPassword(window)) {
        _quit = true;
        return true;
    }
    // The key or click that dismissed the dialog must not open it again at once.
    _disableTimeLimit = static_cast<int32_t>(Clock::getTickCount() + 750u);
    SetCursor(nullptr);
    Util::printf("new disableTimeLimit = %d\n", _disableTimeLimit);
    // Not simply false: messages handled during the check may have set the run's flag in another
    // way.
    return _quit;
}

bool ScreensaverExit::verifyPassword(HWND window) {
    if (onNtPlatform()) {
        Util::printf("verifyPassword:: skipping on NT\n");
        return true;
    }
    if (_passwordVerified) {
        Util::printf("verifyPassword:: already verified\n");
        return true;
    }
    // Stays true when the value cannot be read, so it takes a stored zero to turn the question
    // off.
    bool usePassword = true;
    if (readRegistryBool(HKEY_CURRENT_USER, String("Control Panel\\Desktop"), String("ScreenSaveUsePassword"),
                         usePassword) &&
        !usePassword) {
        return true;
    }
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    dispatchQueuedMessages();

    typedef BOOL(WINAPI * VerifyProc)(HWND);
    VerifyProc verify;
    HMODULE module = loadEntry("PASSWORD.CPL", "VerifyScreenSavePwd", verify);
    bool result = true;
    if (!module || !verify) {
        Util::printf("Couldn't verify password %s\n",
                     module ? "Can't find VerifyScreenSavePwd" : "Can't load PASSWORD.CPL");
    } else if (verify(window)) {
        _passwordVerified = true;
    } else {
        result = false;
        SetCursor(nullptr);
        dispatchQueuedMessages();
    }
    dispatchQueuedMessages();
    if (module) FreeLibrary(module);
    return result;
}

void changePassword(HWND parent) {
    typedef DWORD(WINAPI * ChangeProc)(LPCSTR, HWND, DWORD, LPVOID);
    ChangeProc change;
    HMODULE module = loadEntry("MPR.DLL", "PwdChangePasswordA", change);
    if (module && change) {
        change("SCRSAVE", parent, 0, nullptr);
    } else {
        String text;
        text.format("Couldn't change screensaver password (%s)",
                    module ? "Couldn't find PwdChangePasswordA" : "Can't load MPR.DLL");
        MessageBoxA(parent, text.getText(), "Couldn't change password!", MB_ICONERROR);
    }
    if (module) FreeLibrary(module);
    // Ends the process without unwinding, so destructors of objects in the callers do not run.
    ExitProcess(0);
}

} // namespace kw::wv
