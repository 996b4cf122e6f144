/*
 * Turns the eight texts typed into the email dialog into a MailRequest, or into one refusal text.
 * accept checks the sender first and then the recipients in order, stopping at the first refusal;
 * the address check and the blank trimming change the fields in place, so what is kept afterwards
 * is the trimmed text. A refusal over the sender leaves the request untouched, while a later one
 * leaves it partly filled, so the request counts only when accept returns true.
 */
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

// Indexed by field number, so the order has to follow the field layout: recipientEmail(1) is 2 + 2
// * 1 + 1 = 5, which is "recipientEmail1".
const char* const ValueNames[EmailForm::FieldCount] = {"senderName",     "senderEmail",     "recipientName0",
                                                       "recipientEmail0", "recipientName1", "recipientEmail1",
                                                       "recipientName2", "recipientEmail2"};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Today's top-level domains are two or more letters ("de", "info", "photography"), or an internationalised one in
// its ASCII form ("xn--p1ai"): letters, digits and inner hyphens after the prefix.
bool isTopLevelDomain(const char* label, int length) {
    // The length test comes first and keeps the four prefix reads inside the label; it also
    // demands at least one character after the prefix.
    bool international = length > 4 && (label[0] == 'x' || label[0] == 'X') && (label[1] == 'n' || label[1] == 'N') &&
                         label[2] == '-' && label[3] == '-';
    if (international) {
        for (int i = 4; i < length; ++i) {
            if (!isLetter(label[i]) && !(label[i] >= '0' && label[i] <= '9') && label[i] != '-') {
                return false;
            }
        }
        return label[length - 1] != '-';
    }
    if (length < 2) {
        return false;
    }
    for (int i = 0; i < length; ++i) {
        if (!isLetter(label[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isValidEmailAddress(String& address) {
    trimBlanks(address);
    int length = address.getLength();
    if (length < 6) {
        return false;
    }
    int at = -1;
    int lastDot = -1;
    for (int i = 0; i < length; ++i) {
        char c = address[i];
        if (c == ' ' || c == ',') {
            return false;
        }
        if (c == '@') {
            if (i == 0 || i == length - 1 || at >= 0) {
                return false;
            }
            at = i;
        } else if (c == '.') {
            lastDot = i;
        }
    }
    return at >= 0 && lastDot > at + 1 && isTopLevelDomain(address.getText() + lastDot + 1, length - lastDot - 1);
}

const char* EmailForm::valueName(int field) { return ValueNames[field]; }

// Swaps the two fields of each pair: 0 gives 1, 1 gives 0, 6 gives 7 and 7 gives 6. Every field is
// visited once because FieldCount is even.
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
    // Without emptying the lists, a second call with the same request would add to the recipients
    // of the first.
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
        // Name and address are appended together and only after both have passed, which keeps the
        // two lists parallel.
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
