// Who sends a picture frame and to whom: what the email dialog collected when the user pressed OK, read by the
// submission.
#pragma once

#include "foundation/Dar.h"
#include "foundation/String.h"

namespace kw {
namespace wv {

struct MailRequest {
    String senderName;
    String senderEmail;
    // Parallel lists, in the order of the dialog's fields.
    Dar<String> recipientNames;
    Dar<String> recipientEmails;
};

} // namespace wv
} // namespace kw
