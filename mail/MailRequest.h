// Who sends a picture frame and to whom: filled by the email dialog when the user presses OK, read by the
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

    // The one record of the process.
    static MailRequest& get();
};

} // namespace wv
} // namespace kw
