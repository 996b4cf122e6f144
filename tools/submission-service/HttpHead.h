// The head of an HTTP/1.1 request read as strictly as its grammar says, before anything of it is believed: the
// request line, then field lines of a token, a colon and a value of visible characters, blanks and tabs. Lines end
// in CR LF or a line feed alone (as the program's do); a carriage return anywhere else, any other control
// character, a folded line or white space before a colon makes the head malformed, as each is read differently by
// different servers and proxies.
#pragma once

#include "tools/submission-service/SubmissionService.h"

#include <string>

namespace kw {
namespace wv {

namespace HttpHead {

// The longest head taken, and the most fields in it.
constexpr size_t MaxLength = 8192;
constexpr size_t MaxFields = 100;

// Where the head in bytes ends (just past its empty line), or npos while it is not complete. start is set past the
// empty lines a client may send between two requests, which are passed over.
size_t findEnd(const std::string& bytes, size_t& start);
// Reads the head of bytes [start, end): 0 when it is well formed, otherwise the status to refuse it with (400, or
// 431 for too many fields) and in reason what is wrong with it.
unsigned parse(const std::string& bytes, size_t start, size_t end, RequestHead& head, std::string& reason);

} // namespace HttpHead

} // namespace wv
} // namespace kw
