/*
 * The client side of tests that talk to a service over IPv4 TCP. TcpSocket makes a real
 * connection, in the order createSocket, resolve, connect, send and receive, closeSocket, while
 * RecordingSocket keeps what is sent and answers by itself. The free functions work on plain
 * descriptors: exchange connects, sends a request, collects the HTTP answers and closes, and
 * answerLines splits what came. Real connections get time-outs and interrupted calls are repeated,
 * so a silent service leads to a short result and not to a hang.
 */
#include "tests/submission-service/LoopbackClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kw {
namespace test {

namespace {

// The service runs in the tests' own process, and the end of a mail program it started interrupts a call that
// waits with a time-out in another thread.
template <class Call> ssize_t retried(Call call) {
    ssize_t n;
    // errno is looked at only after a negative result, as a successful call does not reset it. A
    // time-out is not repeated but goes back to the caller; each repeat starts with the full
    // time-out again.
    while ((n = call()) < 0 && errno == EINTR) {
    }
    return n;
}

// When a limit runs out, the blocking call fails with EAGAIN or EWOULDBLOCK. On Linux the send
// limit also bounds connect().
void setTimeouts(int connection) {
    timeval limit{LoopbackSeconds, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool connectSocket(int connection, const std::string& host, int port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    // Accepts only a dotted IPv4 address; a host name is not looked up and gives false.
    if (inet_pton(AF_INET, host.c_str(), &at.sin_addr) != 1) {
        return false;
    }
    if (::connect(connection, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
        return true;
    }
    // Interrupted, the connection still goes ahead: its outcome is known once the socket can be written.
    pollfd writable{connection, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    // The order counts: errno belongs to connect() only until poll() runs. poll() gives 1 for a
    // failed connection as well as for a made one, so SO_ERROR has to tell them apart; 0 means the
    // time ran out.
    return errno == EINTR && retried([&] { return poll(&writable, 1, LoopbackSeconds * 1000); }) == 1 &&
           getsockopt(connection, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

} // namespace

bool TcpSocket::createSocket() {
    // SOCK_CLOEXEC keeps a program started from this process from inheriting the connection, which
    // would then stay open after it is closed here.
    _socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    setTimeouts(_socket);
    return _socket >= 0;
}

// Only checks that the text is an IPv4 address and keeps it; connect() reads it again from _host,
// so this has to come first.
bool TcpSocket::resolve(const String& host) {
    _host = host.getText();
    in_addr address;
    return inet_pton(AF_INET, _host.c_str(), &address) == 1;
}

bool TcpSocket::connect(int port) { return connectSocket(_socket, _host, port); }

// May send fewer than count bytes, so the caller has to look at the result. MSG_NOSIGNAL turns a
// write to a closed connection into an error instead of a signal that would end the tests.
int TcpSocket::send(const char* bytes, int count) {
    ssize_t n = retried([&] { return ::send(_socket, bytes, static_cast<size_t>(count), MSG_NOSIGNAL); });
    if (n < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK ? TimedOut : Failed;
    }
    return static_cast<int>(n);
}

// 0 means the other side has closed; a time-out and an error both give -1.
int TcpSocket::receive(char* buffer, int size) {
    ssize_t n = retried([&] { return recv(_socket, buffer, static_cast<size_t>(size), 0); });
    return n < 0 ? -1 : static_cast<int>(n);
}

void TcpSocket::closeSocket() {
    if (_socket >= 0) {
        close(_socket);
        // Forgetting the descriptor makes a second call harmless: its number may by then belong to
        // another connection.
        _socket = -1;
    }
}

int RecordingSocket::send(const char* bytes, int count) {
    _sent.append(bytes, static_cast<size_t>(count));
    return count;
}

// Each call starts the answer from the beginning, however much was taken before: a size of 3 gives
// "SUC" every time. The closing zero byte is not part of it.
int RecordingSocket::receive(char* buffer, int size) {
    static const char answer[] = "SUCCESS\n";
    int n = std::min(size, static_cast<int>(sizeof answer - 1));
    std::memcpy(buffer, answer, static_cast<size_t>(n));
    return n;
}

// Binds to the address from before connecting, so a test can choose which client the service sees;
// port 0 leaves the port to the system. The caller has to close the descriptor, and -1 means there
// is none.
int connectTo(int port, const char* from) {
    int connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    setTimeouts(connection);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, from, &source.sin_addr);
    if (bind(connection, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        !connectSocket(connection, "127.0.0.1", port)) {
        close(connection);
        return -1;
    }
    return connection;
}

// send() may take only part of the bytes, so the loop goes on from where it stopped. A time-out or
// error gives false, with some of the bytes perhaps already sent.
bool sendAll(int connection, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t n =
            retried([&] { return ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL); });
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string receiveAnswers(int connection, size_t answers) {
    std::string received;
    char block[4096];
    // With answers 0 it reads until the other side closes or the time-out. Otherwise it stops once
    // that many whole answers are in, which lets a connection that stays open be used again.
    while (answers == 0 || answerLines(received).size() < answers) {
        ssize_t n = retried([&] { return recv(connection, block, sizeof block, 0); });
        if (n <= 0) {
            break;
        }
        received.append(block, static_cast<size_t>(n));
    }
    return received;
}

std::string receiveUntilClosed(int connection, bool& closed) {
    std::string received;
    char block[4096];
    for (;;) {
        ssize_t n = retried([&] { return recv(connection, block, sizeof block, 0); });
        if (n <= 0) {
            // errno counts only when n is negative. A reset is also a close, as happens when the
            // other side closes with input still unread; a time-out leaves closed false.
            closed = n == 0 || errno == ECONNRESET;
            return received;
        }
        received.append(block, static_cast<size_t>(n));
    }
}

std::string exchange(int port, const std::string& request, size_t answers, bool halfClose, const char* from) {
    int connection = connectTo(port, from);
    if (connection < 0) {
        return "";
    }
    // The result is not used, so an answer that came before the whole request was taken is still
    // read below.
    sendAll(connection, request);
    if (halfClose) {
        // Ends only the sending direction: the service sees the end of the input while its answers
        // can still arrive.
        shutdown(connection, SHUT_WR);
    }
    std::string received = receiveAnswers(connection, answers);
    close(connection);
    return received;
}

std::vector<std::string> answerLines(const std::string& received) {
    std::vector<std::string> lines;
    for (size_t at = received.find("HTTP/1.1 "); at != std::string::npos; at = received.find("HTTP/1.1 ", at)) {
        size_t head = received.find("\r\n\r\n", at);
        size_t length = received.find("Content-Length: ", at);
        // A length found beyond the end of this head belongs to a later answer and must not be
        // used here.
        if (head == std::string::npos || length == std::string::npos || length > head) {
            break;
        }
        // 16 is the length of "Content-Length: ", so the number starts right after it.
        size_t count = std::strtoul(received.c_str() + length + 16, nullptr, 10);
        // An answer whose body is not all there yet ends the search, so receiveAnswers goes on
        // reading. 4 is the blank line "\r\n\r\n" after the head.
        if (head + 4 + count > received.size()) {
            break;
        }
        std::string body = received.substr(head + 4, count);
        lines.push_back(body.substr(0, body.find('\n')));
        // Goes on behind the body, so text in it that looks like a status line is not taken for
        // another answer.
        at = head + 4 + count;
    }
    return lines;
}

} // namespace test
} // namespace kw
