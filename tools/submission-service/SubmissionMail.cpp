#include "tools/submission-service/SubmissionMail.h"

#include "mail/Base64.h"

namespace kw {
namespace wv {

namespace {

const size_t MimeLineLength = 76;

std::string base64(const std::string& bytes) {
    String text;
    Base64::encode(bytes.data(), static_cast<int>(bytes.size()), text);
    return std::string(text.getText(), static_cast<size_t>(text.getLength()));
}

bool isAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 128) {
            return false;
        }
    }
    return true;
}

// A display name or subject in a header: a quoted string, or an encoded word for the sender's code page.
std::string headerText(const std::string& text, bool quoted) {
    if (!isAscii(text)) {
        return "=?windows-1252?B?" + base64(text) + "?=";
    }
    if (!quoted) {
        return text;
    }
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
        }
        result += c;
    }
    return result + "\"";
}

std::string mailbox(const std::string& name, const std::string& address) {
    return name.empty() ? "<" + address + ">" : headerText(name, true) + " <" + address + ">";
}

std::string recipients(const SubmissionForm& form) {
    std::string to;
    for (size_t i = 0; i < form.recipientEmails.size(); ++i) {
        std::string name = i < form.recipientNames.size() ? form.recipientNames[i] : "";
        to += (i > 0 ? ",\r\n " : "") + mailbox(name, form.recipientEmails[i]);
    }
    return to;
}

std::string note(const SubmissionForm& form) {
    std::string text = form.senderName + " (" + form.senderEmail + ") sends you a picture frame";
    if (form.recipientNames.empty() && !form.recipientNameText.empty()) {
        text += " (for " + form.recipientNameText + ")";
    }
    return text + ".\r\n\r\nOpen the attached file pictureFrame.pfa to add it to your picture frames.\r\n";
}

} // namespace

std::string composeSubmissionMail(const SubmissionForm& form, const std::string& from, const std::string& boundary,
                                  const std::string& date) {
    std::string mail;
    mail += "From: " + mailbox(form.senderName + " via Zintaro", from) + "\r\n";
    mail += "Reply-To: " + mailbox(form.senderName, form.senderEmail) + "\r\n";
    mail += "To: " + recipients(form) + "\r\n";
    mail += "Subject: " + headerText(form.senderName + " sends you a picture frame", false) + "\r\n";
    mail += "Date: " + date + "\r\n";
    mail += "MIME-Version: 1.0\r\n";
    mail += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    mail += "--" + boundary + "\r\n";
    mail += "Content-Type: text/plain; charset=windows-1252\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    mail += note(form) + "\r\n";
    mail += "--" + boundary + "\r\n";
    mail += "Content-Type: application/octet-stream; name=\"pictureFrame.pfa\"\r\n";
    mail += "Content-Transfer-Encoding: base64\r\n";
    mail += "Content-Disposition: attachment; filename=\"pictureFrame.pfa\"\r\n\r\n";
    std::string data = base64(form.archive);
    for (size_t at = 0; at < data.size(); at += MimeLineLength) {
        mail += data.substr(at, MimeLineLength) + "\r\n";
    }
    mail += "--" + boundary + "--\r\n";
    return mail;
}

} // namespace wv
} // namespace kw
