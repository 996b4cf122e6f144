// Hands a picture frame to the user's own mail program on a Linux desktop, as the Windows program does through
// Simple MAPI: the archive, named after the picture frame, goes into a private folder of its own, and xdg-email,
// started directly (no shell ever reads a recipient or a name), opens a message with it, the recipients, the
// subject and the text.
#pragma once

#include "mail/MailWay.h"

#include <string>
#include <vector>

namespace kw::wv {

class PictureFrameDescription;
struct MailMessage;
struct MailRequest;

struct MailHandOffSettings {
    // Where the private folder is made; empty for $TMPDIR, else /tmp.
    String temporaryRoot;
    // xdg-email returns once the mail program has the message, except where the desktop runs the mail program in
    // xdg-email's foreground: after this long the message counts as handed, and xdg-email is left to finish.
    int waitMilliseconds = 10000;
};

// Handed: xdg-email took the message; the archive stays, as a mail program may read it only when the message
// goes. NoMailProgram: there is no xdg-email, or it found no mail program to open (its exit statuses 3 and 4).
// Failed: anything else. errorMessage says why for the last two, in the words the user is shown. It waits for
// xdg-email (see waitMilliseconds).
MailOutcome handToMailProgram(const String& workingDirectory, const PictureFrameDescription& instance,
                              const PictureFrameDescription* frameClass, const MailRequest& request,
                              String& errorMessage, const MailHandOffSettings& settings = MailHandOffSettings());

// xdg-email's arguments after its name: the texts declared UTF-8, the attachment, the subject, the text with
// plain line feeds (xdg-email makes each one a line end of the message), then one argument a recipient.
std::vector<std::string> xdgEmailArguments(const MailMessage& message, const String& attachment);

// "\"Name\" <address>": the name as a quoted string, so that nothing in it reads as an option, an address
// separator or a mailto: address of its own; control characters become blanks. "<address>" without a name.
std::string recipientArgument(const String& name, const String& address);

// What xdg-email's exit status says; reason for NoMailProgram and Failed.
MailOutcome xdgEmailOutcome(int exitStatus, String& reason);

} // namespace kw::wv
