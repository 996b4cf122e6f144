/*
 * Finds the short path of the program in the Windows directory, stores it where the platform looks
 * for its screensaver, then turns the screensaver on.
 */
#include "win32/ScreensaverRegistration.h"

#include "win32/Registry.h"

#include <windows.h>

namespace kw::wv {

namespace {

// The NT family keeps the screensaver in the user's desktop settings, the others in SYSTEM.INI.
bool isNtPlatform() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    // A failed version call counts as not NT, which leads to SYSTEM.INI.
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

} // namespace

void registerAsScreensaver(const String& windowsDirectory) {
    String program;
    program.format("%s\\Zintaro.scr", windowsDirectory.getText());
    char shortPath[4095];
    DWORD length = GetShortPathNameA(program.getText(), shortPath, sizeof shortPath);
    // Zero means failure, and a value of the buffer's size or more is the length it would have
    // needed.
    if (length == 0 || length >= sizeof shortPath) {
        return;
    }
    if (isNtPlatform()) {
        writeRegistryString(HKEY_CURRENT_USER, String("Control Panel\\Desktop"), String("SCRNSAVE.EXE"),
                            String(shortPath));
    } else {
        String systemIni;
        systemIni.format("%s\\SYSTEM.INI", windowsDirectory.getText());
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", shortPath, systemIni.getText());
    }
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
}

} // namespace kw::wv
