// A submission's form body as the submission service receives it from the network: whatever it holds, an accepted
// form has a sender, one to three valid addresses and a bounded archive, and the mail made of it keeps every field
// inside the header it belongs to and every line within a mail's bound.
#include "mail/EmailForm.h"
#include "tools/submission-service/SubmissionForm.h"
#include "tools/submission-service/SubmissionMail.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using kw::String;
using kw::wv::SubmissionForm;

namespace {

const size_t MaxArchive = 3000;

void fail(const char* what) {
    std::fprintf(stderr, "SubmissionFormFuzz: %s\n", what);
    std::abort();
}

bool hasControl(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 32 || c == 127) {
            return true;
        }
    }
    return false;
}

bool isValid(const std::string& address) {
    String copy(address.c_str());
    return kw::wv::isValidEmailAddress(copy) && copy == address.c_str();
}

// Every header line is one of the mail's own or the folded rest of one, and no line of the mail is longer than
// a mail's line may be.
void checkLines(const std::string& mail) {
    static const char* const names[] = {"From: ", "Reply-To: ", "To: ", "Subject: ", "Date: ", "MIME-Version: ",
                                        "Content-Type: "};
    size_t end = mail.find("\r\n\r\n");
    for (size_t at = 0; at < end;) {
        size_t next = mail.find("\r\n", at);
        std::string line = mail.substr(at, next - at);
        if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos) {
            fail("a line end inside a header line");
        }
        bool known = at > 0 && line[0] == ' ' && line.find_first_not_of(' ') != std::string::npos;
        for (const char* name : names) {
            known = known || line.compare(0, std::char_traits<char>::length(name), name) == 0;
        }
        if (!known) {
            fail("a header line the mail does not write");
        }
        at = next + 2;
    }
    for (size_t at = 0, next; (next = mail.find("\r\n", at)) != std::string::npos; at = next + 2) {
        if (next - at > 998) {
            fail("a line longer than 998 characters");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    SubmissionForm form;
    if (!form.parse(body, MaxArchive).empty()) {
        return 0;
    }
    if (form.senderName.empty() || hasControl(form.senderName) || hasControl(form.recipientNameText)) {
        fail("accepted a sender name that cannot go into a header");
    }
    if (!isValid(form.senderEmail) || form.recipientEmails.empty() || form.recipientEmails.size() > 3) {
        fail("accepted a form without a valid sender and one to three recipients");
    }
    for (const std::string& address : form.recipientEmails) {
        if (!isValid(address) || hasControl(address)) {
            fail("accepted an invalid recipient address");
        }
    }
    if (!form.recipientNames.empty() && form.recipientNames.size() != form.recipientEmails.size()) {
        fail("recipient names that do not pair with the addresses");
    }
    if (form.archive.empty() || form.archive.size() > MaxArchive) {
        fail("accepted an archive outside the bound");
    }
    checkLines(kw::wv::composeSubmissionMail(form, "service@localhost", "=_b", "Mon, 21 Dec 2026 00:00:00 +0000"));
    return 0;
}
