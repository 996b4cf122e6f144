// What the email dialog decides on OK, apart from the dialog itself: the eight fields, the address check, the
// refusals in their order, and the registry values the accepted fields are kept in.
#pragma once

#include "mail/MailRequest.h"

namespace kw {
namespace wv {

// Removes blanks at both ends (tabs stay), then: at least six characters, no blank or comma, one at sign neither
// first nor last, and after it a host ending in a top-level domain: a dot and two or more letters, or an
// internationalised one ("xn--" and letters, digits or hyphens).
bool isValidEmailAddress(String& address);

struct EmailForm {
    static constexpr int FieldCount = 8;
    static constexpr int RecipientCount = 3;
    // Field order: sender name, sender address, then name and address of each recipient.
    enum Field { SenderName, SenderEmail, FirstRecipient };

    String fields[FieldCount];

    static int recipientName(int i) { return FirstRecipient + 2 * i; }
    static int recipientEmail(int i) { return FirstRecipient + 2 * i + 1; }
    // The registry value that keeps a field.
    static const char* valueName(int field);
    // The field stored at position i (0 to 7) of the registry write: each address before its name.
    static int storeOrder(int i);

    // Checks the fields, trimming them as the checks go; fills request with the sender once the sender passes,
    // then with each accepted recipient. False with the refusal text when the input cannot be sent.
    bool accept(MailRequest& request, String& refusal);
};

} // namespace wv
} // namespace kw
