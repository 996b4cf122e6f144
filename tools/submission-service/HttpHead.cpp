/*
 * Finds and reads a request head in a buffer that may still be filling and may hold more after the
 * head. findEnd() comes first: it moves start past leading empty lines and gives the end, and
 * parse() then reads just that range. parse() leaves the work to checked(), which takes one line
 * at a time through lineAt() and stops at the first fault, so head may be partly filled when a
 * request is refused.
 */
#include "tools/submission-service/HttpHead.h"

#include <cstring>

namespace kw {
namespace wv {

namespace HttpHead {

namespace {

bool isTokenCharacter(unsigned char c) {
    // strchr also matches the string's closing zero, so a zero byte has to be ruled out first.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool isToken(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (unsigned char c : text) {
        if (!isTokenCharacter(c)) {
            return false;
        }
    }
    return true;
}

// Visible characters, blanks, tabs and bytes from 128 up (which HTTP passes on as opaque).
bool isValueCharacter(unsigned char c) { return c == ' ' || c == '\t' || (c > 32 && c != 127); }

bool isVisible(const std::string& text) {
    for (unsigned char c : text) {
        if (c <= 32 || c == 127) {
            return false;
        }
    }
    return !text.empty();
}

std::string trimmedValue(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The line from at up to its line feed, without its CR; false when a carriage return stands anywhere but
// right before the line feed.
bool lineAt(const std::string& bytes, size_t& at, size_t end, std::string& line) {
    size_t feed = bytes.find('\n', at);
    // The buffer may hold bytes past the head, so a line feed at or after end does not count.
    if (feed == std::string::npos || feed >= end) {
        return false;
    }
    // Drops one carriage return only: in "a\r\r\n" the first stays in the line and makes it fail
    // below.
    size_t stop = feed > at && bytes[feed - 1] == '\r' ? feed - 1 : feed;
    line.assign(bytes, at, stop - at);
    at = feed + 1;
    return line.find('\r') == std::string::npos;
}

bool isVersion(const std::string& text) {
    // Checks the form alone, one digit on either side of the dot, so HTTP/9.9 passes too. The size
    // test comes first and makes the indexes valid.
    return text.size() == 8 && text.compare(0, 5, "HTTP/") == 0 && text[5] >= '0' && text[5] <= '9' &&
           text[6] == '.' && text[7] >= '0' && text[7] <= '9';
}

// parse() picks the status by comparing the reason with this text, so no other reason may read the
// same.
const char TooMany[] = "too many header lines";

std::string checked(const std::string& bytes, size_t start, size_t end, RequestHead& head) {
    std::string line;
    size_t at = start;
    if (!lineAt(bytes, at, end, line)) {
        return "malformed request line";
    }
    // Exactly two single spaces are accepted: a doubled one after the method leaves the target
    // empty, and a third ends up in the version, which then fails its check.
    size_t first = line.find(' ');
    size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos) {
        return "malformed request line";
    }
    head.method = line.substr(0, first);
    head.target = line.substr(first + 1, second - first - 1);
    head.version = line.substr(second + 1);
    if (!isToken(head.method) || !isVisible(head.target) || !isVersion(head.version)) {
        return "malformed request line";
    }
    head.fields.clear();
    for (;;) {
        // With an end from findEnd(), the empty line returns before the lines run out, which
        // leaves a stray carriage return as the cause.
        if (!lineAt(bytes, at, end, line)) {
            return "a carriage return inside a header line";
        }
        if (line.empty()) {
            return "";
        }
        if (line[0] == ' ' || line[0] == '\t') {
            return "a folded header line";
        }
        size_t colon = line.find(':');
        // The name is taken untrimmed, so "Host : x" fails on its blank, and a line starting with
        // the colon fails as an empty token.
        if (colon == std::string::npos || !isToken(line.substr(0, colon))) {
            return "malformed header line";
        }
        for (size_t i = colon + 1; i < line.size(); ++i) {
            if (!isValueCharacter(static_cast<unsigned char>(line[i]))) {
                return "a control character in a header value";
            }
        }
        // Tested before adding, so 100 fields pass and the 101st is refused.
        if (head.fields.size() == MaxFields) {
            return TooMany;
        }
        head.fields.emplace_back(line.substr(0, colon), trimmedValue(line.substr(colon + 1)));
    }
}

} // namespace

size_t findEnd(const std::string& bytes, size_t& start) {
    // A carriage return at the very end of the bytes is left alone, as its line feed may still be
    // on the way.
    while (start < bytes.size() && (bytes[start] == '\n' || (bytes[start] == '\r' && start + 1 < bytes.size() &&
                                                             bytes[start + 1] == '\n'))) {
        start += bytes[start] == '\n' ? 1 : 2;
    }
    // Looks for a line feed followed directly by an empty line. For "\r\nGET / HTTP/1.1\r\n\r\n",
    // start becomes 2, the feed found is at 17 and the end is 20.
    for (size_t feed = bytes.find('\n', start); feed != std::string::npos; feed = bytes.find('\n', feed + 1)) {
        size_t next = feed + 1;
        if (next < bytes.size() && bytes[next] == '\n') {
            return next + 1;
        }
        if (next + 1 < bytes.size() && bytes[next] == '\r' && bytes[next + 1] == '\n') {
            return next + 2;
        }
    }
    return std::string::npos;
}

unsigned parse(const std::string& bytes, size_t start, size_t end, RequestHead& head, std::string& reason) {
    reason = checked(bytes, start, end, head);
    return reason.empty() ? 0 : reason == TooMany ? 431 : 400;
}

} // namespace HttpHead

} // namespace wv
} // namespace kw
