// The one form of address the service writes into a mail: a mailbox of the SMTP grammar with a dot-atom local
// part and a host name, so no quotes, comments, angle brackets, address literals or control characters.
#pragma once

#include <string>

namespace kw {
namespace wv {

// Local-part "@" Domain with the local part a Dot-string (at most 64 bytes) and the domain dot-separated labels
// of letters, digits and inner hyphens (at most 63 bytes each, 253 in all); 254 bytes in all.
bool isMailbox(const std::string& address);

} // namespace wv
} // namespace kw
