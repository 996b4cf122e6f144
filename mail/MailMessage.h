// The message the user's own mail program opens for a picture frame: the sender, the recipients with their
// names, a subject and a text that say what the attachment is and how to install it, and the name the archive is
// attached under. Texts are UTF-8, as the email dialog and the tool hand them over.
#pragma once

#include "mail/MailRequest.h"

namespace kw {
namespace wv {

struct MailMessage {
    // Parallel lists, one entry per recipient, in the order of the dialog's fields.
    String senderName;
    String senderEmail;
    Dar<String> recipientNames;
    Dar<String> recipientEmails;
    String subject;
    String text;
    // A file name ending in ".pfa", made from the picture frame's name.
    String attachmentName;

    // frameName: the picture frame's description, the name the user gave it in the tool.
    static void build(const MailRequest& request, const String& frameName, MailMessage& message);
    // The picture frame's name made fit for a file name on every system: characters that Windows refuses in
    // file names become "_", a trailing dot or blank goes, at most MaxNameBytes bytes (cut between letters), and
    // "Picture frame" when nothing is left.
    static void attachmentFileName(const String& frameName, String& fileName);

    static constexpr int MaxNameBytes = 64;
};

} // namespace wv
} // namespace kw
