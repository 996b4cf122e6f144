/*
 * Decides a submission's outcome from bytes that arrive in chunks of any size. take() keeps the
 * unfinished line between calls and hands each complete line to endLine(), which recognises
 * success and failure.
 */
#include "mail/SubmissionAnswer.h"

#include "mail/SubmissionProtocol.h"

namespace kw {
namespace wv {

namespace {

using SubmissionProtocol::Failure;
using SubmissionProtocol::Success;
// sizeof counts the terminating null: 10 - 2 = 8, the index of the blank in "FAILURE: ".
const int ReasonStart = sizeof Failure - 2; // the blank after the colon

} // namespace

SubmissionAnswer::SubmissionAnswer() : _state(Reading), _received(0) {}

SubmissionAnswer::State SubmissionAnswer::take(const char* bytes, int count, int& used) {
    used = 0;
    while (_state == Reading && used < count) {
        char c = bytes[used++];
        if (++_received > MaxAnswerLength) {
            _state = Unreadable;
            break;
        }
        if (c == '\r') {
            continue;
        }
        // The feed is stored even after a full line, in the one byte the limit below leaves free.
        if (c == '\n') {
            _line.append(c);
            endLine();
        } else if (_line.getLength() < MaxLineLength - 1) {
            _line.append(c);
        }
    }
    return _state;
}

void SubmissionAnswer::endLine() {
    if (_line.startsWith(Success)) {
        _state = Succeeded;
    } else if (_line.startsWith(Failure)) {
        _reason.setText(_line.getText(), ReasonStart, _line.getLength());
        _state = Failed;
    }
    _line = "";
}

} // namespace wv
} // namespace kw
