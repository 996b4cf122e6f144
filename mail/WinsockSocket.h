// The submission's connection through Windows Sockets 1.1. Blocking calls are bounded: resolving runs on a
// helper thread that is abandoned when it takes too long; connecting, sending and receiving wait with select.
#pragma once

#include "mail/SubmissionSocket.h"

#include <winsock2.h>

namespace kw {
namespace wv {

class WinsockSocket : public SubmissionSocket {
public:
    explicit WinsockSocket(int timeoutMilliseconds);
    ~WinsockSocket() override;

    bool startUp() override;
    bool createSocket() override;
    bool resolve(const String& host) override;
    bool connect(int port) override;
    int send(const char* bytes, int count) override;
    int receive(char* buffer, int size) override;
    void closeSocket() override;
    void cleanUp() override;

private:
    bool waitFor(bool writing);

    int _timeout;
    bool _started;
    SOCKET _socket;
    unsigned long _address;
};

} // namespace wv
} // namespace kw
