// The clients' addresses as the service speaks of them: one text form for each address, the key its limits count
// it by, and log text that stays one line whatever a client sent.
#pragma once

#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace kw {
namespace wv {

// An address in its usual text form; an IPv4 one mapped into IPv6 as IPv4.
std::string addressText(const sockaddr_storage& address);
// The usual text form of an IP address literal, or "" when text is none.
std::string canonicalAddress(const std::string& text);
// What the limits count a client by: an IPv4 address as it is, an IPv6 one by its /64 network, as one site
// usually holds a whole one.
std::string limitKey(const std::string& client);
// Text for a log line: printable ASCII as it is, everything else (and the backslash) as \xHH, so that a line
// stays one line and shows what came; cut after limit characters with "...".
std::string escapedText(const std::string& text, size_t limit);

} // namespace wv
} // namespace kw
