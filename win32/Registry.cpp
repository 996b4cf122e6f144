#include "win32/Registry.h"

namespace kw::wv {

namespace {

// Reading also creates a missing key, so that a first start lays out the program's keys just by asking.
bool openKey(HKEY root, const String& key, REGSAM access, HKEY& out) {
    return RegCreateKeyExA(root, key.getText(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &out,
                           nullptr) == ERROR_SUCCESS;
}

// The stored type is not examined: four bytes are the number whatever the value claims to be.
bool queryNumber(HKEY root, const String& key, const String& name, uint32_t& out) {
    HKEY handle;
    if (!openKey(root, key, KEY_QUERY_VALUE, handle)) {
        return false;
    }
    DWORD number = 0;
    DWORD size = sizeof number;
    bool ok = RegQueryValueExA(handle, name.getText(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) ==
              ERROR_SUCCESS;
    RegCloseKey(handle);
    if (ok) {
        out = number;
    }
    return ok;
}

bool store(HKEY root, const String& key, const String& name, DWORD type, const void* bytes, DWORD size) {
    HKEY handle;
    if (!openKey(root, key, KEY_WRITE, handle)) {
        return false;
    }
    bool ok = RegSetValueExA(handle, name.getText(), 0, type, static_cast<const BYTE*>(bytes), size) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return ok;
}

} // namespace

bool readRegistryBool(HKEY root, const String& key, const String& name, bool& out) {
    uint32_t number;
    if (!queryNumber(root, key, name, number)) {
        return false;
    }
    out = number != 0;
    return true;
}

bool readRegistryDword(HKEY root, const String& key, const String& name, uint32_t& out) {
    return queryNumber(root, key, name, out);
}

bool readRegistryString(HKEY root, const String& key, const String& name, String& out) {
    HKEY handle;
    if (!openKey(root, key, KEY_QUERY_VALUE, handle)) {
        return false;
    }
    // A text of 4096 bytes or more does not fit and is not read.
    char text[4096];
    DWORD size = sizeof text;
    bool ok = RegQueryValueExA(handle, name.getText(), nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
              ERROR_SUCCESS;
    RegCloseKey(handle);
    if (ok) {
        text[size < sizeof text ? size : sizeof text - 1] = '\0';
        out.setText(text);
    }
    return ok;
}

bool writeRegistryBool(HKEY root, const String& key, const String& name, bool value) {
    return writeRegistryDword(root, key, name, value ? 1u : 0u);
}

bool writeRegistryDword(HKEY root, const String& key, const String& name, uint32_t value) {
    DWORD number = value;
    return store(root, key, name, REG_DWORD, &number, sizeof number);
}

bool writeRegistryString(HKEY root, const String& key, const String& name, const String& value) {
    return store(root, key, name, REG_SZ, value.getText(), static_cast<DWORD>(value.getLength() + 1));
}

} // namespace kw::wv
