#include "mail/EmailForm.h"

namespace kw {
namespace wv {

namespace {

// Enough for anything a 127-character field can hold.
const int MaxTrimmedBlanks = 1000;

void trimBlanks(String& text) {
    text.trimLeading(' ', MaxTrimmedBlanks);
    text.trimTrailing(' ', MaxTrimmedBlanks);
}

const char* const ValueNames[EmailForm::FieldCount] = {"senderName",     "senderEmail",     "recipientName0",
                                                       "recipientEmail0", "recipientName1", "recipientEmail1",
                                                       "recipientName2", "recipientEmail2"};

} // namespace

bool isValidEmailAddress(String& address) {
    trimBlanks(address);
    int length = address.getLength();
    if (length < 6) {
        return false;
    }
    bool seenAt = false;
    for (int i = 0; i < length; ++i) {
        char c = address[i];
        if (c == ' ' || c == ',') {
            return false;
        }
        if (c == '@') {
            if (i == 0 || i == length - 1 || seenAt) {
                return false;
            }
            seenAt = true;
        }
    }
    return seenAt && (address[length - 3] == '.' || address[length - 4] == '.');
}

const char* EmailForm::valueName(int field) { return ValueNames[field]; }

int EmailForm::storeOrder(int i) { return i % 2 == 0 ? i + 1 : i - 1; }

bool EmailForm::accept(MailRequest& request, String& refusal) {
    if (!isValidEmailAddress(fields[SenderEmail])) {
        refusal = "You must include your email address";
        return false;
    }
    trimBlanks(fields[SenderName]);
    if (fields[SenderName].getLength() == 0) {
        refusal = "You must include your name";
        return false;
    }
    request.senderName = fields[SenderName];
    request.senderEmail = fields[SenderEmail];
    request.recipientNames.setCount(0);
    request.recipientEmails.setCount(0);
    for (int i = 0; i < RecipientCount; ++i) {
        // A recipient without a usable address is left out silently, whatever its name holds.
        if (!isValidEmailAddress(fields[recipientEmail(i)])) {
            continue;
        }
        String& name = fields[recipientName(i)];
        trimBlanks(name);
        if (name.getLength() == 0) {
            refusal.format("You must include a name for recipient %d", i + 1);
            return false;
        }
        request.recipientNames.append(name);
        request.recipientEmails.append(fields[recipientEmail(i)]);
    }
    if (request.recipientNames.getCount() == 0) {
        refusal = "You must include at least one recipient";
        return false;
    }
    return true;
}

} // namespace wv
} // namespace kw
