/*
 * Encodes text byte by byte onto the end of a String, with isKept() deciding what passes
 * unchanged.
 */
#include "foundation/PercentEncoding.h"

#include <cstring>

namespace kw {

namespace {
bool isKept(unsigned char c, const char* keptMarks) {
    // strchr also finds the terminator, so NUL is ruled out first.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr(keptMarks, c) != nullptr);
}
} // namespace

void appendPercentEncoded(String& out, const String& text, const char* keptMarks, char blank) {
    static const char Hex[] = "0123456789ABCDEF";
    for (int i = 0; i < text.getLength(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ') {
            out.append(blank);
        } else if (isKept(c, keptMarks)) {
            out.append(static_cast<char>(c));
        } else {
            out.append('%');
            // Byte 0xE9 splits into 14 and 9, giving "%E9".
            out.append(Hex[c >> 4]);
            out.append(Hex[c & 15]);
        }
    }
}

} // namespace kw
