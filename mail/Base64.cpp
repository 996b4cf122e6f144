/*
 * Converts bytes to Base64 text and back, passing each group of three bytes through one 24-bit
 * number that is split into four 6-bit values. Both directions build a local result and assign it
 * only at the end.
 */
#include "mail/Base64.h"

namespace kw {
namespace wv {

namespace {

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for characters outside the alphabet, "=" included, which is how decode() refuses
// misplaced padding.
int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

} // namespace

void Base64::encode(const char* bytes, int count, String& text) {
    String result;
    result.reserve((count + 2) / 3 * 4);
    // Read as unsigned, since a negative char would spread its sign bits over the rest of the
    // group.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    for (int i = 0; i < count; i += 3) {
        int left = count - i;
        // Missing bytes count as zero: "Ma" gives 0x4D6100, the values 19, 22 and 4, and so
        // "TWE=".
        unsigned group = b[i] << 16 | (left > 1 ? b[i + 1] << 8 : 0) | (left > 2 ? b[i + 2] : 0);
        result.append(Alphabet[group >> 18 & 63]);
        result.append(Alphabet[group >> 12 & 63]);
        result.append(left > 1 ? Alphabet[group >> 6 & 63] : '=');
        result.append(left > 2 ? Alphabet[group & 63] : '=');
    }
    text = result;
}

bool Base64::decode(const char* text, int length, String& bytes) {
    bytes = "";
    if (length % 4 != 0) {
        return false;
    }
    String result;
    result.reserve(length / 4 * 3);
    for (int i = 0; i < length; i += 4) {
        bool last = i + 4 == length;
        // Only the last two places of the final group can be padding. In "T===" the second
        // character still goes to valueOf() and fails.
        int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        unsigned group = 0;
        for (int k = 0; k < 4; ++k) {
            int v = k >= 4 - padding ? 0 : valueOf(text[i + k]);
            if (v < 0) {
                return false;
            }
            group = group << 6 | static_cast<unsigned>(v);
        }
        result.append(static_cast<char>(group >> 16));
        // "TWE=" has one padding character, so two of the three bytes are kept.
        if (padding < 2) {
            result.append(static_cast<char>(group >> 8 & 255));
        }
        if (padding < 1) {
            result.append(static_cast<char>(group & 255));
        }
    }
    bytes = result;
    return true;
}

} // namespace wv
} // namespace kw
