// The network under a submission: one TCP connection to the submission server. Windows Sockets implements it in
// the program; tests stand in for it. Every call that waits gives up after the implementation's time-out.
#pragma once

#include "foundation/String.h"

namespace kw {
namespace wv {

class SubmissionSocket {
public:
    // send() results besides a count of bytes.
    static constexpr int Failed = -1;
    static constexpr int TimedOut = -2;

    virtual ~SubmissionSocket() = default;

    virtual bool startUp() = 0;
    virtual bool createSocket() = 0;
    // Looks the host up and keeps its first address.
    virtual bool resolve(const String& host) = 0;
    virtual bool connect(int port) = 0;
    // Bytes sent (some of count), Failed (nothing went; worth another try) or TimedOut (the peer takes nothing).
    virtual int send(const char* bytes, int count) = 0;
    // Bytes received (at least 1), 0 when the peer closed the connection, -1 for an error or a time-out.
    virtual int receive(char* buffer, int size) = 0;
    virtual void closeSocket() = 0;
    virtual void cleanUp() = 0;
};

} // namespace wv
} // namespace kw
