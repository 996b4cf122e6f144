/*
 * Passes a finished message with one attachment to the MAPISendMail function of the system's mail
 * library. The MAPI structures hold only pointers, so the message, the attachment path and the
 * local address strings must all stay alive and unmoved until the call returns. The library is
 * loaded and freed within each call, and the MAPI result is reduced to the three answers, with a
 * reason for the user when the answer is Unavailable.
 */
#include "mail/MailProgram.h"

#include "foundation/Util.h"
#include "mail/MailMessage.h"

#include <mapi.h>

#include <string>
#include <vector>

namespace kw {
namespace wv {

namespace {

// Simple MAPI takes writable pointers but only reads through them.
LPSTR mapiText(const String& text) { return const_cast<LPSTR>(text.getText()); }

// Mail programs look addresses up by their kind: "SMTP:" says it is an internet address, not a name to resolve.
std::string mapiAddress(const String& address) { return std::string("SMTP:") + address.getText(); }

// The descriptor borrows both texts. The address has to be a string the caller keeps, as a
// temporary would be gone before the message is sent.
MapiRecipDesc recipient(ULONG recipientClass, const String& name, const std::string& address) {
    MapiRecipDesc description = {};
    description.ulRecipClass = recipientClass;
    description.lpszName = mapiText(name);
    description.lpszAddress = const_cast<LPSTR>(address.c_str());
    return description;
}

} // namespace

MailProgramAnswer sendThroughMailProgram(HWND owner, const MailMessage& message, const String& attachmentPath,
                                         String& reason) {
    HMODULE mapi = LoadLibraryA("mapi32.dll");
    if (mapi == nullptr) {
        Util::printf("Couldn't load mapi32.dll (%lu)\n", GetLastError());
        reason = "There is no mail program on this computer that programs can hand a message to.";
        return MailProgramAnswer::Unavailable;
    }
    LPMAPISENDMAIL sendMail =
        reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void*>(GetProcAddress(mapi, "MAPISendMail")));
    if (sendMail == nullptr) {
        Util::printf("mapi32.dll has no MAPISendMail\n");
        FreeLibrary(mapi);
        reason = "The mail program on this computer does not take messages from other programs.";
        return MailProgramAnswer::Unavailable;
    }

    const int count = message.recipientNames.getCount();
    // All the addresses are built before a descriptor points at one. A vector that grows moves its
    // strings, and a short string keeps its characters inside itself, so pointers taken while the
    // vector was still growing could dangle.
    std::vector<std::string> addresses;
    for (int i = 0; i < count; ++i) {
        addresses.push_back(mapiAddress(message.recipientEmails[i]));
    }
    std::vector<MapiRecipDesc> recipients;
    for (int i = 0; i < count; ++i) {
        recipients.push_back(recipient(MAPI_TO, message.recipientNames[i], addresses[i]));
    }
    // Kept in a named variable because the sender's descriptor points into it until sendMail
    // returns.
    const std::string senderAddress = mapiAddress(message.senderEmail);
    MapiRecipDesc sender = recipient(MAPI_ORIG, message.senderName, senderAddress);

    MapiFileDesc file = {};
    // No place in the text: the attachment goes where the mail program puts attachments.
    file.nPosition = static_cast<ULONG>(-1);
    // The path says where the file lies on disk, and the file name is what the recipient sees, so
    // the archive can have a fixed name here and the picture frame's name in the mail.
    file.lpszPathName = mapiText(attachmentPath);
    file.lpszFileName = mapiText(message.attachmentName);

    MapiMessage mail = {};
    mail.lpszSubject = mapiText(message.subject);
    mail.lpszNoteText = mapiText(message.text);
    mail.lpOriginator = &sender;
    mail.nRecipCount = static_cast<ULONG>(recipients.size());
    mail.lpRecips = recipients.empty() ? nullptr : recipients.data();
    mail.nFileCount = 1;
    mail.lpFiles = &file;

    // The first 0 means that no MAPI session was opened beforehand; MAPI_LOGON_UI lets the mail
    // system ask for a logon if it needs one, and MAPI_DIALOG shows the message to the user before
    // it goes out.
    ULONG result = sendMail(0, reinterpret_cast<ULONG_PTR>(owner), &mail, MAPI_DIALOG | MAPI_LOGON_UI, 0);
    // The function pointer is invalid from here on, so the library may be freed only after the
    // call.
    FreeLibrary(mapi);
    Util::printf("MAPISendMail answered %lu\n", result);
    switch (result) {
    case SUCCESS_SUCCESS:
        return MailProgramAnswer::Sent;
    case MAPI_USER_ABORT:
        return MailProgramAnswer::Cancelled;
    case MAPI_E_NOT_SUPPORTED:
        reason = "No mail program on this computer takes messages from other programs.";
        return MailProgramAnswer::Unavailable;
    // Any other error counts as Unavailable too, even though a mail program may have answered; its
    // number goes into the reason.
    default:
        reason.format("Your mail program could not take the message (Simple MAPI error %lu).", result);
        return MailProgramAnswer::Unavailable;
    }
}

} // namespace wv
} // namespace kw
