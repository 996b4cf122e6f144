/*
 * Runs one TCP connection whose waits end after the given time-out. The calls build on each other:
 * startUp(), createSocket(), resolve() for the address, connect(), then send() and receive(),
 * which ask waitFor() before they touch the socket. The destructor releases what is still held.
 */
#include "mail/WinsockSocket.h"

#include <windows.h>

#include <cstring>

namespace kw {
namespace wv {

namespace {

// Shared by the caller and the resolving thread; the last of the two to let go frees it, so that a caller that
// stops waiting leaves the thread nothing dangling.
struct Lookup {
    // One reference for resolve(), one for the thread.
    LONG references = 2;
    HANDLE done = nullptr;
    char host[256] = {};
    unsigned long address = INADDR_NONE;

    void release() {
        if (InterlockedDecrement(&references) == 0) {
            CloseHandle(done);
            delete this;
        }
    }
};

DWORD WINAPI lookUp(void* data) {
    Lookup* lookup = static_cast<Lookup*>(data);
    if (hostent* entry = gethostbyname(lookup->host)) {
        if (entry->h_addrtype == AF_INET && entry->h_addr_list[0] != nullptr) {
            std::memcpy(&lookup->address, entry->h_addr_list[0], sizeof lookup->address);
        }
    }
    // The address is written before the event is set, so a caller woken by it reads a finished
    // result.
    SetEvent(lookup->done);
    lookup->release();
    return 0;
}

} // namespace

WinsockSocket::WinsockSocket(int timeoutMilliseconds)
    : _timeout(timeoutMilliseconds), _started(false), _socket(INVALID_SOCKET), _address(INADDR_NONE) {}

// The socket closes before WSACleanup() ends the use of Windows Sockets; either step does nothing
// when it was already done.
WinsockSocket::~WinsockSocket() {
    closeSocket();
    cleanUp();
}

bool WinsockSocket::startUp() {
    WSADATA data;
    _started = WSAStartup(MAKEWORD(1, 1), &data) == 0;
    return _started;
}

bool WinsockSocket::createSocket() {
    _socket = socket(AF_INET, SOCK_STREAM, 0);
    return _socket != INVALID_SOCKET;
}

bool WinsockSocket::resolve(const String& host) {
    _address = inet_addr(host.getText());
    if (_address != INADDR_NONE) {
        return true;
    }
    // The buffer has room for 255 characters and the terminating null, which its zero fill
    // supplies.
    if (host.getLength() >= static_cast<int>(sizeof Lookup::host)) {
        return false;
    }
    Lookup* lookup = new Lookup;
    std::memcpy(lookup->host, host.getText(), static_cast<size_t>(host.getLength()));
    lookup->done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = lookup->done != nullptr ? CreateThread(nullptr, 0, lookUp, lookup, 0, nullptr) : nullptr;
    if (thread == nullptr) {
        // No thread took its reference, so the one release here has to be the last.
        lookup->references = 1;
        lookup->release();
        return false;
    }
    // Closing the handle does not stop the thread.
    CloseHandle(thread);
    // After a time-out the address is not read, since the thread may still be writing it; _address
    // then stays INADDR_NONE.
    if (WaitForSingleObject(lookup->done, static_cast<DWORD>(_timeout)) == WAIT_OBJECT_0) {
        _address = lookup->address;
    }
    lookup->release();
    return _address != INADDR_NONE;
}

bool WinsockSocket::waitFor(bool writing) {
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(_socket, &ready);
    FD_SET(_socket, &failed);
    // 1500 ms becomes 1 s and 500000 microseconds.
    timeval limit{_timeout / 1000, _timeout % 1000 * 1000};
    // Windows ignores the first argument. The failed set lets a refused connection end the wait
    // early; the socket is then not in ready, so the result is false.
    int n = select(0, writing ? nullptr : &ready, writing ? &ready : nullptr, &failed, &limit);
    return n > 0 && FD_ISSET(_socket, &ready);
}

// Connects without blocking so that an unanswered connection attempt ends after the time-out.
bool WinsockSocket::connect(int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(port));
    to.sin_addr.s_addr = _address;
    u_long nonBlocking = 1;
    ioctlsocket(_socket, FIONBIO, &nonBlocking);
    bool connected = ::connect(_socket, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    if (!connected && WSAGetLastError() == WSAEWOULDBLOCK && waitFor(true)) {
        // SO_ERROR gives the final result of the attempt that was still pending.
        int error = 0;
        int size = sizeof error;
        connected = getsockopt(_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 &&
                    error == 0;
    }
    // Blocking mode returns whatever the outcome, for the transfers that follow.
    u_long blocking = 0;
    ioctlsocket(_socket, FIONBIO, &blocking);
    return connected;
}

int WinsockSocket::send(const char* bytes, int count) {
    if (!waitFor(true)) {
        return TimedOut;
    }
    int n = ::send(_socket, bytes, count, 0);
    return n == SOCKET_ERROR ? Failed : n;
}

int WinsockSocket::receive(char* buffer, int size) {
    if (!waitFor(false)) {
        return -1;
    }
    int n = recv(_socket, buffer, size, 0);
    return n == SOCKET_ERROR ? -1 : n;
}

void WinsockSocket::closeSocket() {
    if (_socket != INVALID_SOCKET) {
        closesocket(_socket);
        _socket = INVALID_SOCKET;
    }
}

void WinsockSocket::cleanUp() {
    if (_started) {
        WSACleanup();
        _started = false;
    }
}

} // namespace wv
} // namespace kw
