/*
 * Checks an address by splitting it at its last "@" and testing each side alone. isDotString()
 * goes through the local part by character, while isDomain() cuts the domain at its dots and gives
 * the pieces to isLabel(). Nothing is changed or trimmed, so blanks around an address make it
 * fail.
 */
#include "tools/submission-service/MailboxAddress.h"

#include <cstring>

namespace kw {
namespace wv {

namespace {

const size_t MaxLocalPart = 64;
const size_t MaxDomain = 253; // a host name's longest text form
const size_t MaxLabel = 63;
const size_t MaxMailbox = 254; // a path is at most 256 bytes with its angle brackets

bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isAtomCharacter(char c) { return isLetterOrDigit(c) || (c != '\0' && std::strchr("!#$%&'*+-/=?^_`{|}~", c)); }

// Dot-string: atoms of at least one character joined by single dots.
bool isDotString(const std::string& text) {
    if (text.empty() || text.size() > MaxLocalPart || text.front() == '.' || text.back() == '.') {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // Looking one ahead stays inside the text, since its last character is known not to be a
        // dot.
        if (text[i] == '.' ? text[i + 1] == '.' : !isAtomCharacter(text[i])) {
            return false;
        }
    }
    return true;
}

bool isLabel(const std::string& text, size_t start, size_t end) {
    // The empty test has to come first, as the others read the label's ends. It also refuses
    // "a..b" and a trailing dot.
    if (end == start || end - start > MaxLabel || text[start] == '-' || text[end - 1] == '-') {
        return false;
    }
    for (size_t i = start; i < end; ++i) {
        if (!isLetterOrDigit(text[i]) && text[i] != '-') {
            return false;
        }
    }
    return true;
}

bool isDomain(const std::string& text) {
    if (text.empty() || text.size() > MaxDomain) {
        return false;
    }
    size_t start = 0;
    for (size_t dot; (dot = text.find('.', start)) != std::string::npos; start = dot + 1) {
        if (!isLabel(text, start, dot)) {
            return false;
        }
    }
    // The piece after the last dot, or the whole text: a single label such as "localhost" passes.
    return isLabel(text, start, text.size());
}

} // namespace

bool isMailbox(const std::string& address) {
    size_t at = address.rfind('@');
    // The total needs its own test, as the two parts at their longest would make 64 + 1 + 253 =
    // 318 bytes. In "a@b@c" the local part is "a@b", which fails because "@" is no atom character.
    return at != std::string::npos && address.size() <= MaxMailbox && isDotString(address.substr(0, at)) && isDomain(address.substr(at + 1));
}

} // namespace wv
} // namespace kw
