/*
 * Composes the mail for a picture frame from the request and the frame's name. build copies the
 * sender and recipients, derives the attachment name, and only then formats the text, because the
 * text quotes that name.
 */
#include "mail/MailMessage.h"

#include <cstring>
#include <string>

namespace kw {
namespace wv {

namespace {

// The parameter is unsigned so that the bytes of UTF-8 letters, 0x80 and up, do not count as
// control characters.
bool isRefusedInFileNames(unsigned char c) { return c < 0x20 || c == 0x7f || std::strchr("\\/:*?\"<>|", c) != nullptr; }

bool isContinuationByte(unsigned char c) { return (c & 0xc0) == 0x80; }

} // namespace

void MailMessage::attachmentFileName(const String& frameName, String& fileName) {
    std::string name(frameName.getText());
    for (char& c : name) {
        if (isRefusedInFileNames(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    if (name.size() > static_cast<size_t>(MaxNameBytes)) {
        size_t end = MaxNameBytes;
        // Reading name[end] is in range because the name is longer than the limit. If a two-byte
        // letter occupies bytes 63 and 64, end steps from 64 back to 63 and the whole letter is
        // dropped, leaving 63 bytes.
        while (end > 0 && isContinuationByte(static_cast<unsigned char>(name[end]))) {
            --end;
        }
        name.resize(end);
    }
    // Windows drops trailing dots and blanks from a file name, and a leading blank looks like a mistake.
    size_t last = name.find_last_not_of(". ");
    // Trimming follows the cut, since the cut itself can expose a dot or blank at the end. A name
    // made only of dots and blanks becomes empty here and gets the fallback name below.
    name = last == std::string::npos ? std::string() : name.substr(0, last + 1);
    size_t first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first);
    if (name.empty()) {
        name = "Picture frame";
    }
    // The byte limit applies to the name before the extension, so the result can reach 64 + 4 = 68
    // bytes.
    fileName = String((name + ".pfa").c_str());
}

void MailMessage::build(const MailRequest& request, const String& frameName, MailMessage& message) {
    message.senderName = request.senderName;
    message.senderEmail = request.senderEmail;
    message.recipientNames = request.recipientNames;
    message.recipientEmails = request.recipientEmails;
    attachmentFileName(frameName, message.attachmentName);
    const char* sender = request.senderName.getText();
    message.subject.format("A Zintaro picture frame from %s", sender);
    message.text.format(
        "Hello,\r\n\r\n"
        "%s sends you the Zintaro picture frame \"%s\": a dancing figure that wears a photograph of %s's own "
        "choosing.\r\n\r\n"
        "The picture frame is the attached file %s. Zintaro is a screensaver for Windows. Once Zintaro is "
        "installed, double-click the file: Zintaro installs the picture frame and opens it in its configuration "
        "tool, and from then on it dances in your screensaver.\r\n",
        sender, frameName.getText(), sender, message.attachmentName.getText());
}

} // namespace wv
} // namespace kw
