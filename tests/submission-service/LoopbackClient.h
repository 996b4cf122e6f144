// The client side of the service's tests, harness and tools, on loopback: the program's socket seam over a POSIX
// TCP connection, for the program's own submission, one that only records it, and raw connections for requests of
// the tests' making.
#pragma once

#include "mail/SubmissionSocket.h"

#include <string>
#include <vector>

namespace kw {
namespace test {

// Every wait gives up after this many seconds.
constexpr int LoopbackSeconds = 10;

class TcpSocket : public wv::SubmissionSocket {
public:
    ~TcpSocket() override { closeSocket(); }
    bool startUp() override { return true; }
    bool createSocket() override;
    bool resolve(const String& host) override;
    bool connect(int port) override;
    int send(const char* bytes, int count) override;
    int receive(char* buffer, int size) override;
    void closeSocket() override;
    void cleanUp() override {}

private:
    int _socket = -1;
    std::string _host;
};

// Takes what the program sends, and answers as a service that accepted it: for the request's bytes alone.
class RecordingSocket : public wv::SubmissionSocket {
public:
    bool startUp() override { return true; }
    bool createSocket() override { return true; }
    bool resolve(const String&) override { return true; }
    bool connect(int) override { return true; }
    int send(const char* bytes, int count) override;
    int receive(char* buffer, int size) override;
    void closeSocket() override {}
    void cleanUp() override {}

    const std::string& getSent() const { return _sent; }

private:
    std::string _sent;
};

// A connection to 127.0.0.1:port from the loopback address from (another one stands for another client), with
// the loopback time-outs; -1 when it cannot be made.
int connectTo(int port, const char* from = "127.0.0.1");
bool sendAll(int connection, const std::string& bytes);
// What the peer sends until it has given that many whole answers, or closes the connection, or the time-out
// passes.
std::string receiveAnswers(int connection, size_t answers);
// What the peer sends until it closes the connection; closed is false when the time-out came first.
std::string receiveUntilClosed(int connection, bool& closed);
// Sends request on a new connection and returns what comes back until that many answers have come or the service
// closes the connection; with halfClose the client says it has sent everything.
std::string exchange(int port, const std::string& request, size_t answers, bool halfClose = false,
                     const char* from = "127.0.0.1");
// The answer lines ("SUCCESS" or "FAILURE: ...", without the line feed) of the responses in received, in order.
std::vector<std::string> answerLines(const std::string& received);

} // namespace test
} // namespace kw
