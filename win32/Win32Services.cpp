#include "win32/Win32Services.h"

#include "win32/Registry.h"

#include <cstdio>

#include <shellapi.h>
#include <windows.h>

namespace kw::wv {

namespace {

void tellTerminal(const String& text, const String& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.getText(), text.getText());
    std::fflush(stderr);
}

} // namespace

bool Win32Services::askYesNo(const String& text, const String& caption) {
    tellTerminal(text, caption);
    return MessageBoxA(nullptr, text.getText(), caption.getText(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Win32Services::showInformation(const String& text, const String& caption) {
    tellTerminal(text, caption);
    MessageBoxA(nullptr, text.getText(), caption.getText(), MB_OK | MB_ICONINFORMATION);
}

int Win32Services::openAddress(const String& address) {
    HINSTANCE result = ShellExecuteA(nullptr, "open", address.getText(), nullptr, nullptr, SW_SHOWNORMAL);
    return static_cast<int>(reinterpret_cast<INT_PTR>(result));
}

String Win32Services::getGuideAddress() {
    char windows[MAX_PATH] = {};
    if (GetWindowsDirectoryA(windows, sizeof windows) == 0) {
        return String();
    }
    String guide;
    guide.format("%s\\Orbenta\\Zintaro.html", windows);
    return guide;
}

bool Win32Services::readRegistryBool(const String& key, const String& name, bool& out) {
    return kw::wv::readRegistryBool(HKEY_CURRENT_USER, key, name, out);
}

bool Win32Services::readRegistryDword(const String& key, const String& name, uint32_t& out) {
    return kw::wv::readRegistryDword(HKEY_CURRENT_USER, key, name, out);
}

bool Win32Services::writeRegistryDword(const String& key, const String& name, uint32_t value) {
    return kw::wv::writeRegistryDword(HKEY_CURRENT_USER, key, name, value);
}

bool Win32Services::readRegistryString(const String& key, const String& name, String& out) {
    return kw::wv::readRegistryString(HKEY_CURRENT_USER, key, name, out);
}

bool Win32Services::writeRegistryString(const String& key, const String& name, const String& value) {
    return kw::wv::writeRegistryString(HKEY_CURRENT_USER, key, name, value);
}

} // namespace kw::wv
