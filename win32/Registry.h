// The registry helpers: one value under a key of the given root, read or written. A read that fails leaves out
// unchanged; every call opens (creating when missing) and closes the key.
#pragma once

#include "foundation/String.h"

#include <windows.h>

#include <cstdint>

namespace kw::wv {

bool readRegistryBool(HKEY root, const String& key, const String& name, bool& out);
bool readRegistryDword(HKEY root, const String& key, const String& name, uint32_t& out);
bool readRegistryString(HKEY root, const String& key, const String& name, String& out);
bool writeRegistryBool(HKEY root, const String& key, const String& name, bool value);
bool writeRegistryDword(HKEY root, const String& key, const String& name, uint32_t value);
bool writeRegistryString(HKEY root, const String& key, const String& name, const String& value);

} // namespace kw::wv
