// Base64 with the standard alphabet and "=" padding, in one line: three bytes become four characters.
#pragma once

#include "foundation/String.h"

namespace kw {
namespace wv {

class Base64 {
public:
    static void encode(const char* bytes, int count, String& text);
    // Strict: only alphabet characters in groups of four, "=" only as padding at the end. bytes may hold NULs
    // (its length counts them); false leaves it empty.
    static bool decode(const char* text, int length, String& bytes);
};

} // namespace wv
} // namespace kw
