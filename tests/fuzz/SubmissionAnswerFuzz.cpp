// The submission server's answer as the program reads it: whatever a server sends, the reader decides on the
// first "SUCCESS" or "FAILURE: " line, whether the bytes arrive at once or in pieces, and keeps within its bounds.
// The first input byte sets the size of the pieces.
#include "mail/SubmissionAnswer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using kw::wv::SubmissionAnswer;

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "SubmissionAnswerFuzz: %s\n", what);
    std::abort();
}

// The decision made without the reader: the answer's lines with carriage returns dropped.
SubmissionAnswer::State expectedState(const std::string& bytes, std::string& reason) {
    std::string line;
    size_t taken = 0;
    for (char c : bytes) {
        if (++taken > static_cast<size_t>(SubmissionAnswer::MaxAnswerLength)) {
            return SubmissionAnswer::Unreadable;
        }
        if (c == '\r') {
            continue;
        }
        line += c;
        if (c == '\n') {
            if (line.compare(0, 7, "SUCCESS") == 0) {
                return SubmissionAnswer::Succeeded;
            }
            if (line.compare(0, 9, "FAILURE: ") == 0) {
                reason = line.substr(8);
                return SubmissionAnswer::Failed;
            }
            line.clear();
        }
    }
    return SubmissionAnswer::Reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    size_t piece = data[0] % 64 + 1;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    SubmissionAnswer whole;
    int used;
    SubmissionAnswer::State state = whole.take(bytes.data(), static_cast<int>(bytes.size()), used);

    SubmissionAnswer pieces;
    size_t at = 0;
    while (pieces.getState() == SubmissionAnswer::Reading && at < bytes.size()) {
        size_t n = std::min(piece, bytes.size() - at);
        pieces.take(bytes.data() + at, static_cast<int>(n), used);
        if (used < 0 || static_cast<size_t>(used) > n) {
            fail("took more bytes than it was given");
        }
        at += static_cast<size_t>(used);
    }
    if (pieces.getState() != state || pieces.getReason() != whole.getReason()) {
        fail("pieces and the whole answer decide differently");
    }

    std::string reason;
    SubmissionAnswer::State expected = expectedState(bytes, reason);
    if (state != expected) {
        fail("decided otherwise than the answer's lines say");
    }
    std::string got(whole.getReason().getText(), static_cast<size_t>(whole.getReason().getLength()));
    if (state == SubmissionAnswer::Failed) {
        if (got.size() > static_cast<size_t>(SubmissionAnswer::MaxLineLength) || got.empty() || got.back() != '\n') {
            fail("a reason beyond the line bound or without its line feed");
        }
        // A kept reason is the start of the line's reason, then its line feed.
        if (reason.compare(0, got.size() - 1, got, 0, got.size() - 1) != 0) {
            fail("the reason is not the failure line's");
        }
    } else if (!got.empty()) {
        fail("a reason without a failure");
    }
    return 0;
}
