// Where the program's small settings live: numbers and texts by key and name (the current user's registry on
// Windows, a text file on Linux, a map in tests).
#pragma once

#include "foundation/String.h"

#include <cstdint>

namespace kw::wv {

class SettingsStore {
public:
    virtual ~SettingsStore();

    // A failed read leaves out unchanged.
    virtual bool readFlag(const String& key, const String& name, bool& out) = 0;
    virtual bool readNumber(const String& key, const String& name, uint32_t& out) = 0;
    virtual bool writeNumber(const String& key, const String& name, uint32_t value) = 0;
    virtual bool readText(const String& key, const String& name, String& out) = 0;
    virtual bool writeText(const String& key, const String& name, const String& value) = 0;
};

} // namespace kw::wv
