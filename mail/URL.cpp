/*
 * Escapes and unescapes text for form data. encode() and decode() build their result in a local
 * string and assign it last, so source and destination may be the same string.
 */
#include "mail/URL.h"

#include "foundation/PercentEncoding.h"

namespace kw {
namespace wv {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

bool URL::encode(const String& text, String& encoded) {
    String result;
    result.reserve(text.getLength());
    appendPercentEncoded(result, text, "-.*_", '+');
    encoded = result;
    return true;
}

// Added to an empty text, name "a" and value "b c" give "?a=b+c"; a further pair starts with "&".
void URL::appendVariable(String& text, const String& name, const String& value) {
    text.append(text.contains('?') ? '&' : '?');
    String piece;
    encode(name, piece);
    text.append(piece);
    text.append('=');
    encode(value, piece);
    text.append(piece);
}

bool URL::decode(const String& encoded, String& text) {
    String result;
    result.reserve(encoded.getLength());
    bool ok = true;
    for (int i = 0; i < encoded.getLength(); ++i) {
        char c = encoded[i];
        if (c == '+') {
            result.append(' ');
        } else if (c != '%') {
            result.append(c);
        } else {
            // A "%" within the last two characters has no full pair of digits and counts as
            // malformed.
            int high = i + 1 < encoded.getLength() ? hexValue(encoded[i + 1]) : -1;
            int low = i + 2 < encoded.getLength() ? hexValue(encoded[i + 2]) : -1;
            if (high < 0 || low < 0) {
                ok = false;
                break;
            }
            // "%2C" gives 2 * 16 + 12 = 44, the comma; i += 2 and the loop's own step then pass
            // all three characters.
            result.append(static_cast<char>(high * 16 + low));
            i += 2;
        }
    }
    text = result;
    return ok;
}

} // namespace wv
} // namespace kw
