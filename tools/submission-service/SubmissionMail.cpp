#include "tools/submission-service/SubmissionMail.h"

#include "mail/Base64.h"

#include <algorithm>

namespace kw {
namespace wv {

namespace {

const size_t MimeLineLength = 76;
const size_t HeaderLineLength = 78;
// A line of a mail may not be longer (without its CR LF).
const size_t MaxLineLength = 998;
const size_t MaxEncodedWord = 75;

std::string base64(const std::string& bytes) {
    String text;
    Base64::encode(bytes.data(), static_cast<int>(bytes.size()), text);
    return std::string(text.getText(), static_cast<size_t>(text.getLength()));
}

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
}

// The length of the UTF-8 sequence at text[at], or 0 when none starts there (a stray continuation byte, an
// over-long form, a surrogate, past U+10FFFF or cut short).
size_t utf8Length(const std::string& text, size_t at) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    size_t length = c < 0x80 ? 1 : c >= 0xc2 && c < 0xe0 ? 2 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xf0 && c < 0xf5 ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) {
            return 0;
        }
    }
    unsigned char next = static_cast<unsigned char>(text[at + 1]);
    bool overLong = (c == 0xe0 && next < 0xa0) || (c == 0xf0 && next < 0x90);
    bool outOfRange = (c == 0xed && next >= 0xa0) || (c == 0xf4 && next >= 0x90);
    return overLong || outOfRange ? 0 : length;
}

bool isUtf8(const std::string& text) {
    for (size_t at = 0, length; at < text.size(); at += length) {
        if ((length = utf8Length(text, at)) == 0) {
            return false;
        }
    }
    return true;
}

// The program sends the user's text in UTF-8 where Windows offers it and in the Western code page elsewhere;
// text that is not valid UTF-8 is taken for the latter.
std::string charsetOf(const std::string& text) { return isUtf8(text) ? "UTF-8" : "windows-1252"; }

// Encoded words of at most 75 characters, separated by blanks where the header may fold; a UTF-8 character is
// never split between two words.
std::string encodedWords(const std::string& text) {
    std::string charset = charsetOf(text);
    bool utf8 = charset == "UTF-8";
    size_t room = (MaxEncodedWord - charset.size() - 7) / 4 * 3; // "=?" charset "?B?" text "?="
    std::string words;
    for (size_t at = 0; at < text.size();) {
        size_t count = std::min(room, text.size() - at);
        while (utf8 && at + count < text.size() && (static_cast<unsigned char>(text[at + count]) & 0xc0) == 0x80) {
            --count;
        }
        words += (at > 0 ? " =?" : "=?") + charset + "?B?" + base64(text.substr(at, count)) + "?=";
        at += count;
    }
    return words;
}

// A display name or subject in a header: always encoded words, plain ASCII too, so that nothing a client sent is
// read by a mail reader as anything but its text: not a ready encoded word of the client's making, not a quoted
// string, not a comment.
std::string headerText(const std::string& text) { return encodedWords(text); }

// Breaks text at blanks from start on so that its lines keep within width where the words allow: a header keeps
// the blank at the start of its continuation line, a body's text ends the line there instead.
std::string folded(const std::string& text, size_t width, bool keepBlank, size_t start) {
    std::string result;
    size_t lineStart = 0;
    size_t lastBlank = std::string::npos;
    for (size_t at = start; at <= text.size(); ++at) {
        if (at == text.size() || text[at] == ' ') {
            if (at - lineStart > width && lastBlank != std::string::npos && lastBlank > lineStart) {
                result += text.substr(lineStart, lastBlank - lineStart) + "\r\n";
                lineStart = keepBlank ? lastBlank : lastBlank + 1;
            }
            if (at + 1 < text.size() && text[at + 1] != ' ') {
                lastBlank = at;
            }
        }
    }
    return result + text.substr(lineStart);
}

// No line may pass the bound, whatever the folding at blanks left: a longer one is broken where it reaches it,
// between two UTF-8 characters, the header's continuation starting with a blank.
std::string bounded(const std::string& text, bool header) {
    std::string result;
    size_t lineStart = 0;
    for (char c : text) {
        bool continuation = (static_cast<unsigned char>(c) & 0xc0) == 0x80;
        // Room is left for the longest UTF-8 character.
        if (c != '\r' && c != '\n' && !continuation && result.size() - lineStart > MaxLineLength - 4) {
            result += "\r\n";
            lineStart = result.size();
            if (header) {
                result += ' ';
            }
        }
        result += c;
        if (c == '\n') {
            lineStart = result.size();
        }
    }
    return result;
}

std::string header(const std::string& name, const std::string& value) {
    return bounded(folded(name + ": " + value, HeaderLineLength, true, name.size() + 2), true) + "\r\n";
}

std::string mailbox(const std::string& name, const std::string& address) {
    return name.empty() ? "<" + address + ">" : headerText(name) + " <" + address + ">";
}

std::string recipients(const SubmissionForm& form) {
    std::string to;
    for (size_t i = 0; i < form.recipientEmails.size(); ++i) {
        std::string name = i < form.recipientNames.size() ? form.recipientNames[i] : "";
        to += (i > 0 ? ", " : "") + mailbox(name, form.recipientEmails[i]);
    }
    return to;
}

std::string note(const SubmissionForm& form) {
    std::string text = form.senderName + " (" + form.senderEmail + ") sends you a picture frame";
    if (form.recipientNames.empty() && !form.recipientNameText.empty()) {
        text += " (for " + form.recipientNameText + ")";
    }
    return bounded(folded(text + ".", MaxLineLength, false, 0), false) +
           "\r\n\r\nOpen the attached file pictureFrame.pfa to add it to your picture frames.\r\n";
}

} // namespace

std::string composeSubmissionMail(const SubmissionForm& form, const std::string& from, const std::string& boundary,
                                  const std::string& date) {
    std::string text = note(form);
    std::string mail;
    mail += header("From", mailbox(form.senderName + " via Zintaro", from));
    mail += header("Reply-To", mailbox(form.senderName, form.senderEmail));
    mail += header("To", recipients(form));
    mail += header("Subject", headerText(form.senderName + " sends you a picture frame"));
    mail += header("Date", date);
    mail += "MIME-Version: 1.0\r\n";
    mail += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    mail += "--" + boundary + "\r\n";
    mail += "Content-Type: text/plain; charset=" + charsetOf(text) + "\r\n";
    mail += std::string("Content-Transfer-Encoding: ") + (isAscii(text) ? "7bit" : "8bit") + "\r\n\r\n";
    mail += text + "\r\n";
    mail += "--" + boundary + "\r\n";
    // The file name is the service's own plain ASCII one, so its parameters need no RFC 2231 encoding.
    mail += "Content-Type: application/octet-stream; name=\"pictureFrame.pfa\"\r\n";
    mail += "Content-Transfer-Encoding: base64\r\n";
    mail += "Content-Disposition: attachment; filename=\"pictureFrame.pfa\"\r\n\r\n";
    // The archive's text goes into the mail straight from the encoder: the largest part, held once.
    String data;
    Base64::encode(form.archive.data(), static_cast<int>(form.archive.size()), data);
    size_t length = static_cast<size_t>(data.getLength());
    mail.reserve(mail.size() + length / MimeLineLength * (MimeLineLength + 2) + 128);
    for (size_t at = 0; at < length; at += MimeLineLength) {
        mail.append(data.getText() + at, std::min(MimeLineLength, length - at)).append("\r\n");
    }
    mail += "--" + boundary + "--\r\n";
    return mail;
}

} // namespace wv
} // namespace kw
