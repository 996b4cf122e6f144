// Hands a message to the user's own mail program through Simple MAPI: the system's mapi32.dll is loaded by name
// only when a message goes out, so that the program runs where there is none, and MAPISendMail opens the message
// in the mail program for the user to look at and send.
#pragma once

#include "foundation/String.h"

#include <windows.h>

namespace kw {
namespace wv {

struct MailMessage;

enum class MailProgramAnswer { Sent, Cancelled, Unavailable };

// attachmentPath: the file attached under message.attachmentName; it must exist until the call returns. For
// Unavailable, reason holds what the user is told.
MailProgramAnswer sendThroughMailProgram(HWND owner, const MailMessage& message, const String& attachmentPath,
                                         String& reason);

} // namespace wv
} // namespace kw
