#include "tools/submission-service/SubmissionForm.h"

#include "mail/Base64.h"
#include "mail/EmailForm.h"
#include "mail/SubmissionProtocol.h"
#include "mail/URL.h"

#include <map>

namespace kw {
namespace wv {

namespace {

using SubmissionProtocol::FieldNames;
const size_t MaxRecipients = 3;

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

String toString(const std::string& text) { return String(text.data(), 0, static_cast<int>(text.size())); }

std::string fromString(const String& text) { return std::string(text.getText(), static_cast<size_t>(text.getLength())); }

// Control characters would let a field start new lines in the mail's headers.
bool isPlainText(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 32 || c == 127) {
            return false;
        }
    }
    return true;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool isAddress(std::string& text) {
    String address = toString(text);
    bool valid = isValidEmailAddress(address) && isPlainText(fromString(address));
    text = fromString(address);
    return valid;
}

} // namespace

std::string SubmissionForm::parse(const std::string& body, size_t maxArchive) {
    std::map<std::string, std::string> fields;
    for (const std::string& pair : split(body, '&')) {
        size_t equals = pair.find('=');
        String name;
        String value;
        if (equals == std::string::npos || !URL::decode(toString(pair.substr(0, equals)), name) ||
            !URL::decode(toString(pair.substr(equals + 1)), value)) {
            return "malformed form field";
        }
        std::string key = fromString(name);
        bool known = false;
        for (const char* field : FieldNames) {
            known = known || key == field;
        }
        if (!known) {
            return "unexpected field " + (isPlainText(key) ? key : std::string("(unprintable)"));
        }
        if (!fields.emplace(key, fromString(value)).second) {
            return "field " + key + " given twice";
        }
    }
    for (const char* field : FieldNames) {
        if (fields.count(field) == 0) {
            return std::string("missing field ") + field;
        }
    }
    senderName = trimmed(fields["senderName"]);
    if (senderName.empty() || !isPlainText(senderName)) {
        return "invalid sender name";
    }
    senderEmail = fields["senderEmail"];
    if (!isAddress(senderEmail)) {
        return "invalid sender address";
    }
    recipientEmails = split(fields["recipientEmail"], ',');
    if (recipientEmails.size() > MaxRecipients) {
        return "too many recipients";
    }
    for (std::string& address : recipientEmails) {
        if (!isAddress(address)) {
            return "invalid recipient address";
        }
    }
    recipientNameText = fields["recipientName"];
    if (!isPlainText(recipientNameText)) {
        return "invalid recipient name";
    }
    std::vector<std::string> names = split(recipientNameText, ',');
    recipientNames.clear();
    if (names.size() == recipientEmails.size()) {
        for (const std::string& name : names) {
            recipientNames.push_back(trimmed(name));
        }
    }
    const std::string& data = fields["data"];
    // Four characters carry three bytes: the size is known before anything is decoded.
    if (data.size() / 4 * 3 > maxArchive + 2) {
        return "archive too large";
    }
    String bytes;
    if (data.empty() || !Base64::decode(data.data(), static_cast<int>(data.size()), bytes)) {
        return "archive is not base64";
    }
    archive = fromString(bytes);
    if (archive.size() > maxArchive) {
        return "archive too large";
    }
    return "";
}

} // namespace wv
} // namespace kw
