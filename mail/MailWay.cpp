/*
 * Reads a server address from text and decides by which way the mail goes. chooseMailWay starts
 * from a default MailWay, which stands for the mail program, and changes it only when the setting
 * or the build names a server. The parser writes its results only on success, so a bad setting
 * leaves host and port at their defaults.
 */
#include "mail/MailWay.h"

#include <cstring>
#include <string>

namespace kw {
namespace wv {

namespace {

std::string trimmed(const String& text) {
    std::string s(text.getText());
    const char* blanks = " \t\r\n";
    size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool isHostCharacter(char c) { return c > ' ' && c != ':' && c != '/' && c != '\\' && c != 0x7f; }

} // namespace

bool parseServerAddress(const String& text, String& host, int& port) {
    std::string s = trimmed(text);
    size_t colon = s.find(':');
    // Without a colon the position is npos and substr takes the whole text, so "host" is all name,
    // while "host:8080" splits into "host" and "8080".
    std::string name = s.substr(0, colon);
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        if (!isHostCharacter(c)) {
            return false;
        }
    }
    int number = DefaultSubmissionPort;
    if (colon != std::string::npos) {
        std::string digits = s.substr(colon + 1);
        // Five digits at most: no overflow before the range check.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        number = std::stoi(digits);
        // The length check still lets through values such as "0" and "99999", which are refused
        // here.
        if (number < 1 || number > 65535) {
            return false;
        }
    }
    host = String(name.c_str());
    port = number;
    return true;
}

MailWay chooseMailWay(const String& setting, const char* buildHost, int buildPort) {
    MailWay way;
    // A setting of blanks alone counts as none. One that holds text but cannot be parsed ends as
    // BadSetting and does not fall back to the build's host.
    if (!trimmed(setting).empty()) {
        if (parseServerAddress(setting, way.host, way.port)) {
            way.kind = MailWay::Submission;
        } else {
            way.kind = MailWay::BadSetting;
            way.errorMessage.format("The setting %s \"%s\" names no submission server: it takes host or host:port",
                                    SubmissionServerSetting, setting.getText());
        }
        return way;
    }
    if (buildHost != nullptr && std::strlen(buildHost) > 0) {
        way.kind = MailWay::Submission;
        way.host = buildHost;
        way.port = buildPort;
    }
    return way;
}

} // namespace wv
} // namespace kw
