// Form encoding of web addresses and request bodies: letters, digits and "-.*_" stay, the blank becomes "+",
// every other byte "%" and two upper-case hex digits. decode() reverses it for the receiving side.
#pragma once

#include "foundation/String.h"

namespace kw {
namespace wv {

class URL {
public:
    // Always true: every byte has an encoding.
    static bool encode(const String& text, String& encoded);
    // Appends "?" (or "&" once text holds a "?"), then name=value, both encoded.
    static void appendVariable(String& text, const String& name, const String& value);
    // False for a "%" not followed by two hex digits; decoded then holds what came before it.
    static bool decode(const String& encoded, String& text);
};

} // namespace wv
} // namespace kw
