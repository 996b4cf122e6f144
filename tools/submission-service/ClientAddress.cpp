#include "tools/submission-service/ClientAddress.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

namespace kw {
namespace wv {

std::string addressText(const sockaddr_storage& address) {
    // The question mark stays for a family other than the two handled below.
    char text[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const in6_addr& at = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&at)) {
            inet_ntop(AF_INET, &at.s6_addr[12], text, sizeof text);
        } else {
            inet_ntop(AF_INET6, &at, text, sizeof text);
        }
    }
    return text;
}

std::string canonicalAddress(const std::string& text) {
    sockaddr_storage address{};
    if (inet_pton(AF_INET, text.c_str(), &reinterpret_cast<sockaddr_in&>(address).sin_addr) == 1) {
        address.ss_family = AF_INET;
    } else if (inet_pton(AF_INET6, text.c_str(), &reinterpret_cast<sockaddr_in6&>(address).sin6_addr) == 1) {
        address.ss_family = AF_INET6;
    } else {
        return "";
    }
    return addressText(address);
}

std::string limitKey(const std::string& client) {
    in6_addr at;
    if (inet_pton(AF_INET6, client.c_str(), &at) != 1) {
        return client;
    }
    // Clears the host half of the address: 2001:db8:1:2:3::4 gives 2001:db8:1:2::/64.
    std::memset(&at.s6_addr[8], 0, 8);
    char text[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, &at, text, sizeof text);
    return std::string(text) + "/64";
}

std::string escapedText(const std::string& text, size_t limit) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Tested before adding, so an escape may overrun the limit: with limit 10 and 9 characters
        // so far, a line feed brings 13. Text that just fits gets no dots.
        if (result.size() >= limit) {
            return result + "...";
        }
        if (c < 32 || c >= 127 || c == '\\') {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            result += code;
        } else {
            result += static_cast<char>(c);
        }
    }
    return result;
}

} // namespace wv
} // namespace kw
