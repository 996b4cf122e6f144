// Reads the submission server's answer line by line: a line starting with "SUCCESS" or "FAILURE: " decides,
// every other line (status, headers, body text) is passed over. Carriage returns are dropped.
// What a server sends is bounded: a line keeps its first MaxLineLength bytes, and an answer that goes on past
// MaxAnswerLength bytes without deciding is unreadable, so that an endless answer neither fills the memory nor
// keeps the program waiting.
#pragma once

#include "foundation/String.h"

namespace kw {
namespace wv {

class SubmissionAnswer {
public:
    enum State { Reading, Succeeded, Failed, Unreadable };

    static constexpr int MaxLineLength = 8192;
    static constexpr int MaxAnswerLength = 1 << 20;

    SubmissionAnswer();

    // Takes bytes until the answer is decided; used tells how many it took.
    State take(const char* bytes, int count, int& used);
    State getState() const { return _state; }
    // After Failed: the line from the blank after "FAILURE:" to its line feed.
    const String& getReason() const { return _reason; }

private:
    void endLine();

    State _state;
    String _line;
    String _reason;
    int _received;
};

} // namespace wv
} // namespace kw
