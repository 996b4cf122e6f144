// A submission's form body as the submission service receives it from the network: whatever it holds, an accepted
// form has a sender, one to three valid addresses and a bounded archive, and the mail made of it keeps every field
// inside the header it belongs to and every line within a mail's bound. The form reader decides the same whether
// the body comes whole or in pieces, and as the plain reading of the whole body (split at "&", each side decoded
// at once) does: the same refusal of a misshapen body, the same archive of an accepted one.
#include "mail/Base64.h"
#include "mail/EmailForm.h"
#include "mail/URL.h"
#include "tools/submission-service/FormReader.h"
#include "tools/submission-service/SubmissionForm.h"
#include "tools/submission-service/SubmissionMail.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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

String bytes(const std::string& text) { return String(text.data(), 0, static_cast<int>(text.size())); }

// The body read at once: its pairs split at "&" and "=", each side form-decoded whole. "" when the pairs are
// well formed, known and given once each, with the decoded data in data; otherwise the reader's refusal.
std::string plainReading(const std::string& body, std::string& data) {
    static const char* const known[] = {"senderName", "senderEmail", "recipientName", "recipientEmail", "data"};
    std::map<std::string, std::string> fields;
    size_t start = 0;
    for (bool last = false; !last; start = body.find('&', start) + 1) {
        last = body.find('&', start) == std::string::npos;
        std::string pair = body.substr(start, last ? std::string::npos : body.find('&', start) - start);
        size_t equals = pair.find('=');
        String name;
        String value;
        if (equals == std::string::npos || !kw::wv::URL::decode(bytes(pair.substr(0, equals)), name) ||
            !kw::wv::URL::decode(bytes(pair.substr(equals + 1)), value)) {
            return "malformed form field";
        }
        std::string key(name.getText(), static_cast<size_t>(name.getLength()));
        bool isKnown = false;
        for (const char* field : known) {
            isKnown = isKnown || key == field;
        }
        if (!isKnown) {
            return "unexpected";
        }
        if (!fields.emplace(key, std::string(value.getText(), static_cast<size_t>(value.getLength()))).second) {
            return "field " + key + " given twice";
        }
    }
    for (const char* field : known) {
        if (fields.count(field) == 0) {
            return std::string("missing field ") + field;
        }
    }
    data = fields["data"];
    return "";
}

void checkAgainstThePlainReading(const std::string& body, const std::string& reason, const SubmissionForm& form) {
    std::string data;
    std::string plain = plainReading(body, data);
    if (reason.compare(0, 6, "field ") == 0 && reason.size() > 9 && reason.compare(reason.size() - 9, 9, " too long") == 0) {
        return; // the one bound the plain reading does not know
    }
    if (plain == "unexpected" ? reason.compare(0, 17, "unexpected field ") != 0 : !plain.empty() && plain != reason) {
        fail("a refusal the plain reading does not give");
    }
    if (reason.empty()) {
        String bytes;
        if (plain != "" || !kw::wv::Base64::decode(data.data(), static_cast<int>(data.size()), bytes) ||
            form.archive != std::string(bytes.getText(), static_cast<size_t>(bytes.getLength()))) {
            fail("an accepted archive that is not the body's data");
        }
    }
}

// The same body in pieces whose sizes the input's first byte chooses.
void checkPieces(const std::string& body, const std::string& reason, const SubmissionForm& whole) {
    size_t piece = body.empty() ? 1 : 1 + static_cast<unsigned char>(body[0]) % 23;
    SubmissionForm form;
    kw::wv::FormReader reader(form, MaxArchive);
    for (size_t at = 0; at < body.size(); at += piece) {
        reader.take(body.data() + at, std::min(piece, body.size() - at));
    }
    if (reader.finish() != reason || form.archive != whole.archive || form.senderName != whole.senderName ||
        form.recipientEmails != whole.recipientEmails || form.recipientNames != whole.recipientNames) {
        fail("the form read in pieces differs from the form read whole");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    SubmissionForm form;
    std::string reason = form.parse(body, MaxArchive);
    checkPieces(body, reason, form);
    checkAgainstThePlainReading(body, reason, form);
    if (!reason.empty()) {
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
