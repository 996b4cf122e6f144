#include "tools/submission-service/SubmissionServer.h"

#include "tools/submission-service/ClientAddress.h"
#include "tools/submission-service/FormReader.h"
#include "tools/submission-service/HttpHead.h"
#include "tools/submission-service/SubmissionForm.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kw {
namespace wv {

namespace {

using Clock = std::chrono::steady_clock;

const int ListenBacklog = 4096;
const size_t ReadBlock = 64 * 1024;
// The archive read from the body, its mail and what the encoders hold meanwhile take up to about three times the
// body's bytes (measured with the load harness).
const size_t BodyCharge = 3;
// What a closing connection may still send is read and dropped up to this much.
const size_t MaxDrained = 64u << 20;
const int SweepMilliseconds = 100;
// Outside text in a log line is cut to this length.
const size_t MaxLoggedText = 120;
// Descriptors kept beside the connections: listeners, pipes to mail programs, store files.
const unsigned SpareDescriptors = 256;
const char Busy[] = "the service is busy, try again later";

long long millisecondsSince(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string escaped(const std::string& text, size_t limit = MaxLoggedText) { return escapedText(text, limit); }

std::string reasonPhrase(unsigned status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 417: return "Expectation Failed";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
    }
}

std::string httpDate() {
    std::time_t now = std::time(nullptr);
    std::tm parts;
    gmtime_r(&now, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

std::string fieldOf(const RequestHead& head, const char* name) {
    std::string value;
    for (const auto& field : head.fields) {
        if (lowerCase(field.first) == name) {
            value = field.second;
        }
    }
    return value;
}

// Sizes the process's descriptor limit for the connections asked for; the connections it allows.
unsigned fitDescriptors(unsigned connections) {
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return connections;
    }
    rlim_t wanted = static_cast<rlim_t>(connections) + SpareDescriptors;
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur > SpareDescriptors ? std::min<unsigned>(connections, limit.rlim_cur - SpareDescriptors) : 1;
}

} // namespace

// One client connection, owned by the event loop that accepted it. What another thread reads of it (to choose a
// connection to close for a new one) is atomic, and its descriptor is closed only under the slots' lock.
struct SubmissionServer::Connection {
    enum Stage { Head, Body, Working, Writing, Draining };

    int socket;
    std::string peer;     // the address it came from
    std::string key;      // what its slot is counted under ("" for the proxy's own connections)
    std::string client;   // the client of its current request (behind the proxy, the forwarded one)
    std::string counted;   // the key its slot is counted under, once it is
    std::string forwarded; // the forwarded client's key it holds a slot under, behind the proxy
    std::atomic<int> stage{Head};
    std::atomic<long long> waitingSince; // milliseconds of the clock since the stage began, for the choice
    Clock::time_point stageStart = Clock::now();
    Clock::time_point requestStart = Clock::now();
    Clock::time_point lastActivity = Clock::now();
    bool started = false; // a byte of the current request came
    bool served = false;  // a request came whole on it
    std::atomic<bool> evicted{false};
    unsigned watched = 0; // the events asked of epoll; 0 while it is out of the epoll set
    bool registered = false;
    bool closing = false;
    std::string closeReason;

    std::string in; // head bytes, or what came after a body
    size_t length = 0;
    size_t received = 0;
    size_t charged = 0;
    SubmissionForm form;
    std::unique_ptr<FormReader> reader;
    std::string out;
    size_t sent = 0;
    bool keepOpen = false;
    size_t drained = 0;
    std::string logLine;
};

struct SubmissionServer::Loop {
    int epoll = -1;
    int wake = -1;
    std::unordered_set<Connection*> connections;
    std::vector<Connection*> closing; // closed at the end of the round
    std::mutex doneMutex;
    std::vector<Job*> done;
    bool listening = true;
    std::vector<char> block = std::vector<char>(ReadBlock);
};

struct SubmissionServer::Job {
    Loop* loop;
    Connection* connection;
    Clock::time_point queued = Clock::now();
    Reply reply;
};

SubmissionServer::SubmissionServer(SubmissionService& service, const ServerSettings& settings, Log log)
    : _service(service), _settings(settings), _log(std::move(log)), _listener(-1), _port(0), _stopping(false),
      _held(0), _workersEnd(false) {}

SubmissionServer::~SubmissionServer() { stop(); }

bool SubmissionServer::start(std::string& error) {
    if (!_settings.proxy.empty()) {
        std::string proxy = canonicalAddress(_settings.proxy);
        if (proxy.empty()) {
            error = "the proxy is no IP address: " + _settings.proxy;
            return false;
        }
        _settings.proxy = proxy;
    }
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string port = std::to_string(_settings.port);
    if (_settings.port < 0 || _settings.port > 65535 ||
        getaddrinfo(_settings.address.c_str(), port.c_str(), &hints, &found) != 0) {
        error = "bad address " + _settings.address + ":" + port;
        return false;
    }
    int family = found->ai_family;
    _listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int on = 1;
    setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    bool bound = _listener >= 0 && bind(_listener, found->ai_addr, found->ai_addrlen) == 0 &&
                 listen(_listener, ListenBacklog) == 0;
    freeaddrinfo(found);
    sockaddr_storage at{};
    socklen_t size = sizeof at;
    if (!bound || getsockname(_listener, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        error = "cannot listen on " + _settings.address + ":" + port + ": " + std::strerror(errno);
        if (_listener >= 0) {
            close(_listener);
            _listener = -1;
        }
        return false;
    }
    _port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&at)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&at)->sin_port);
    _settings.connections = fitDescriptors(std::max(1u, _settings.connections));
    for (unsigned i = 0; i < std::max(1u, _settings.threads); ++i) {
        auto loop = std::make_unique<Loop>();
        loop->epoll = epoll_create1(EPOLL_CLOEXEC);
        loop->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event listen{EPOLLIN | EPOLLEXCLUSIVE, {}};
        listen.data.ptr = nullptr;
        epoll_event wake{EPOLLIN, {}};
        wake.data.ptr = loop.get();
        if (loop->epoll < 0 || loop->wake < 0 || epoll_ctl(loop->epoll, EPOLL_CTL_ADD, _listener, &listen) != 0 ||
            epoll_ctl(loop->epoll, EPOLL_CTL_ADD, loop->wake, &wake) != 0) {
            error = std::string("cannot watch connections: ") + std::strerror(errno);
            _loops.push_back(std::move(loop));
            stop();
            return false;
        }
        _loops.push_back(std::move(loop));
    }
    // Storing syncs the disk and mailing waits for a program: the workers mostly wait, so a few per processor.
    unsigned workers = _settings.workers != 0 ? _settings.workers
                                              : std::max(8u, 4 * std::max(1u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < workers; ++i) {
        _workers.emplace_back([this] { work(); });
    }
    for (auto& loop : _loops) {
        Loop* each = loop.get();
        _loopThreads.emplace_back([this, each] { run(*each); });
    }
    return true;
}

void SubmissionServer::stop() {
    if (_listener < 0) {
        return;
    }
    _stopping = true;
    {
        std::lock_guard<std::mutex> lock(_jobsMutex);
        _workersEnd = true;
    }
    _jobsChanged.notify_all();
    // The workers answer what waits and end a running mail program at once.
    for (std::thread& worker : _workers) {
        worker.join();
    }
    _workers.clear();
    // The loops send what was answered within the rest of the second and close the rest.
    for (auto& loop : _loops) {
        uint64_t one = 1;
        if (loop->wake >= 0 && write(loop->wake, &one, sizeof one) < 0) {
            // the loop sees the stop on its next sweep
        }
    }
    for (std::thread& thread : _loopThreads) {
        thread.join();
    }
    _loopThreads.clear();
    for (auto& loop : _loops) {
        if (loop->epoll >= 0) {
            close(loop->epoll);
        }
        if (loop->wake >= 0) {
            close(loop->wake);
        }
    }
    _loops.clear();
    close(_listener);
    _listener = -1;
}

void SubmissionServer::run(Loop& loop) {
    epoll_event events[256];
    Clock::time_point stopBegun;
    bool stopSeen = false;
    Clock::time_point lastSweep = Clock::now();
    for (;;) {
        if (_stopping && !stopSeen) {
            stopSeen = true;
            stopBegun = Clock::now();
            epoll_ctl(loop.epoll, EPOLL_CTL_DEL, _listener, nullptr);
            loop.listening = false;
        }
        if (stopSeen) {
            finished(loop);
            std::vector<Connection*> open(loop.connections.begin(), loop.connections.end());
            for (Connection* connection : open) {
                int stage = connection->stage;
                // A connection being worked on is a worker's until its answer comes back; every one does, as the
                // workers answer what waits before they end.
                bool late = millisecondsSince(stopBegun) > 900 && stage != Connection::Working;
                if (stage == Connection::Head || stage == Connection::Body || stage == Connection::Draining || late) {
                    bool midRequest = (stage == Connection::Head && connection->started) || stage == Connection::Body;
                    closeConnection(loop, *connection, midRequest ? "the service stopped" : "");
                }
            }
            reap(loop);
            if (loop.connections.empty()) {
                return;
            }
        }
        int count = epoll_wait(loop.epoll, events, 256, SweepMilliseconds);
        for (int i = 0; i < count; ++i) {
            void* what = events[i].data.ptr;
            if (what == nullptr) {
                acceptAll(loop);
            } else if (what == &loop) {
                uint64_t value;
                while (read(loop.wake, &value, sizeof value) > 0) {
                }
                finished(loop);
            } else {
                auto* connection = static_cast<Connection*>(what);
                if (connection->closing) {
                    continue; // closed by an earlier event of this round
                }
                if (connection->stage == Connection::Writing && (events[i].events & EPOLLOUT)) {
                    writeTo(loop, *connection);
                } else {
                    readFrom(loop, *connection);
                }
            }
        }
        if (millisecondsSince(lastSweep) >= SweepMilliseconds) {
            sweep(loop);
            lastSweep = Clock::now();
        }
        reap(loop);
    }
}

void SubmissionServer::acceptAll(Loop& loop) {
    for (int i = 0; i < 64 && loop.listening; ++i) {
        sockaddr_storage from{};
        socklen_t size = sizeof from;
        int socket = accept4(_listener, reinterpret_cast<sockaddr*>(&from), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            return;
        }
        auto* connection = new Connection();
        connection->socket = socket;
        connection->peer = addressText(from);
        connection->key = connection->peer == _settings.proxy ? "" : limitKey(connection->peer);
        connection->waitingSince = millisecondsSince(Clock::time_point());
        Admission admission = admitConnection(*connection);
        if (admission == Full) {
            // Every slot is answering or working: a refusal that costs nothing, a line and the connection closed.
            std::string line = std::string("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n") +
                               "Connection: close\r\nContent-Length: " + std::to_string(9 + std::strlen(Busy) + 1) +
                               "\r\n\r\nFAILURE: " + Busy + "\n";
            ssize_t ignored = send(socket, line.data(), line.size(), MSG_NOSIGNAL);
            (void)ignored;
            logLine(connection->peer, "503", connection->stageStart, std::string("refused: ") + Busy);
            close(socket);
            delete connection;
            continue;
        }
        loop.connections.insert(connection);
        watchFor(loop, *connection, EPOLLIN | EPOLLRDHUP);
        if (admission == OverShare) {
            // Answered like any refusal, so that the client reads it; the slot it holds meanwhile is among the
            // first to go for another client.
            connection->client = connection->peer;
            refuse(loop, *connection,
                   SubmissionService::refusal(503, "too many connections from your address, try again later",
                                              connection->logLine));
        }
    }
}

// Takes a slot for the new connection, and when the service is full, in place of the connection still arriving
// (or lingering after its answer) that belongs to the client holding the most, the longest waiting of them. A
// client past its share gets the slot only to read its refusal.
SubmissionServer::Admission SubmissionServer::admitConnection(Connection& connection) {
    std::lock_guard<std::mutex> lock(_slotsMutex);
    bool overShare = !connection.key.empty() && _settings.perAddress != 0 &&
                     _perKey.count(connection.key) != 0 && _perKey[connection.key] >= _settings.perAddress;
    if (_open.size() >= _settings.connections) {
        Connection* victim = nullptr;
        unsigned victimHolds = 0;
        for (Connection* other : _open) {
            int stage = other->stage;
            if (other->evicted || (stage != Connection::Head && stage != Connection::Body &&
                                   stage != Connection::Draining)) {
                continue;
            }
            auto held = _perKey.find(other->forwarded.empty() ? other->key : other->forwarded);
            unsigned holds = held == _perKey.end() ? 0 : held->second;
            if (victim == nullptr || holds > victimHolds ||
                (holds == victimHolds && other->waitingSince < victim->waitingSince)) {
                victim = other;
                victimHolds = holds;
            }
        }
        if (victim == nullptr) {
            return Full;
        }
        victim->evicted = true;
        shutdown(victim->socket, SHUT_RDWR);
    }
    _open.insert(&connection);
    connection.registered = true;
    if (overShare) {
        return OverShare;
    }
    if (!connection.key.empty()) {
        ++_perKey[connection.key];
        connection.counted = connection.key;
    }
    return Admitted;
}

// Counts the connection under the forwarded client's key too; false when that client has its share already.
bool SubmissionServer::countClient(Connection& connection, const std::string& key) {
    std::lock_guard<std::mutex> lock(_slotsMutex);
    if (connection.forwarded == key) {
        return true;
    }
    if (!connection.forwarded.empty()) {
        auto held = _perKey.find(connection.forwarded);
        if (held != _perKey.end() && --held->second == 0) {
            _perKey.erase(held);
        }
        connection.forwarded.clear();
    }
    if (_settings.perAddress != 0 && _perKey[key] >= _settings.perAddress) {
        return false;
    }
    ++_perKey[key];
    connection.forwarded = key;
    return true;
}

void SubmissionServer::watchFor(Loop& loop, Connection& connection, unsigned events) {
    if (events == connection.watched) {
        return;
    }
    epoll_event event{events, {}};
    event.data.ptr = &connection;
    if (events == 0) {
        epoll_ctl(loop.epoll, EPOLL_CTL_DEL, connection.socket, nullptr);
    } else {
        epoll_ctl(loop.epoll, connection.watched == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, connection.socket, &event);
    }
    connection.watched = events;
}

void SubmissionServer::readFrom(Loop& loop, Connection& connection) {
    // A round reads at most a few blocks of one connection, so that a fast sender does not starve the others.
    for (int round = 0; round < 4; ++round) {
        ssize_t n = recv(connection.socket, loop.block.data(), loop.block.size(), 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            int stage = connection.stage;
            bool midRequest = (stage == Connection::Head && connection.started) || stage == Connection::Body;
            closeConnection(loop, connection,
                            connection.evicted ? "to make room for another client"
                            : midRequest       ? "the client left before the request was complete"
                                               : "");
            return;
        }
        connection.lastActivity = Clock::now();
        if (connection.stage == Connection::Draining) {
            connection.drained += static_cast<size_t>(n);
            if (connection.drained > MaxDrained) {
                closeConnection(loop, connection, "");
                return;
            }
            continue;
        }
        takeBytes(loop, connection, loop.block.data(), static_cast<size_t>(n));
        if (connection.closing || connection.stage == Connection::Working ||
            connection.stage == Connection::Writing) {
            return;
        }
    }
}

void SubmissionServer::takeBytes(Loop& loop, Connection& connection, const char* bytes, size_t count) {
    if (connection.stage == Connection::Body) {
        size_t body = std::min(count, connection.length - connection.received);
        takeBody(loop, connection, bytes, body);
        if (connection.stage != Connection::Body || body == count) {
            // What follows a body is the start of the next request, kept until this one is answered.
            connection.in.append(bytes + body, count - body);
            return;
        }
        return;
    }
    if (connection.stage != Connection::Head) {
        connection.in.append(bytes, count);
        return;
    }
    connection.in.append(bytes, count);
    connection.started = connection.started || connection.in.find_first_not_of("\r\n") != std::string::npos;
    startRequest(loop, connection);
}

// Reads a request's head once it is whole, checks it and its framing, and starts on its body.
void SubmissionServer::startRequest(Loop& loop, Connection& connection) {
    size_t start = 0;
    size_t end = HttpHead::findEnd(connection.in, start);
    if (end == std::string::npos) {
        connection.in.erase(0, start);
        if (connection.in.size() > HttpHead::MaxLength) {
            connection.client = connection.peer;
            refuse(loop, connection, SubmissionService::refusal(431, "request head too large", connection.logLine));
        }
        return;
    }
    if (end - start > HttpHead::MaxLength) {
        connection.client = connection.peer;
        refuse(loop, connection, SubmissionService::refusal(431, "request head too large", connection.logLine));
        return;
    }
    connection.requestStart = connection.stageStart;
    connection.served = true;
    RequestHead head;
    std::string reason;
    unsigned status = HttpHead::parse(connection.in, start, end, head, reason);
    std::string rest = connection.in.substr(end);
    connection.in.clear();
    connection.client = connection.peer;
    if (status != 0) {
        refuse(loop, connection, SubmissionService::refusal(status, reason, connection.logLine));
        return;
    }
    Reply refusal;
    if (!admitRequest(connection, head, refusal)) {
        refuse(loop, connection, refusal);
        return;
    }
    std::string expect = lowerCase(fieldOf(head, "expect"));
    connection.keepOpen = lowerCase(fieldOf(head, "connection")) != "close";
    connection.received = 0;
    connection.form = SubmissionForm();
    connection.reader.reset(new FormReader(connection.form, _service.getSettings().maxArchive));
    connection.stage = Connection::Body;
    if (expect == "100-continue" && rest.empty()) {
        const char Continue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        ssize_t ignored = send(connection.socket, Continue, sizeof Continue - 1, MSG_NOSIGNAL);
        (void)ignored;
    }
    if (connection.length == 0) {
        endBody(loop, connection);
        connection.in = rest;
    } else if (!rest.empty()) {
        takeBytes(loop, connection, rest.data(), rest.size());
    }
}

// The checks of a well-formed head, in order: the client it stands for, the service's own checks of the head and
// its framing, and the client's share of connections and of the hourly limits. False with the refusal.
bool SubmissionServer::admitRequest(Connection& connection, const RequestHead& head, Reply& refusal) {
    std::string wrong;
    connection.client = clientOf(connection, head, wrong);
    std::string expect = lowerCase(fieldOf(head, "expect"));
    std::string& logLine = connection.logLine;
    if (!wrong.empty()) {
        refusal = SubmissionService::refusal(400, "bad X-Forwarded-For", logLine);
        logLine += ": " + (wrong.size() > MaxLoggedText
                               ? wrong.substr(0, MaxLoggedText) + "... (" + std::to_string(wrong.size()) + " bytes)"
                               : wrong);
        return false;
    }
    if (_stopping) {
        refusal = SubmissionService::refusal(503, "the service is shutting down, try again later", logLine);
        return false;
    }
    if (!_service.admit(head, connection.length, refusal, logLine)) {
        return false;
    }
    if (!expect.empty() && expect != "100-continue") {
        refusal = SubmissionService::refusal(417, "unknown expectation", logLine);
        return false;
    }
    std::string key = limitKey(connection.client);
    if (connection.key.empty() && !countClient(connection, key)) {
        refusal = SubmissionService::refusal(503, "too many connections from your address, try again later", logLine);
        return false;
    }
    return _service.allow(key, SubmissionService::secondsNow(), refusal, logLine);
}

// Memory is charged for the bytes that came, as they come: a head may promise any length, but only what a client
// really sent costs the service anything.
void SubmissionServer::takeBody(Loop& loop, Connection& connection, const char* bytes, size_t count) {
    if (!reserve(BodyCharge * count)) {
        connection.reader.reset();
        refuse(loop, connection,
               SubmissionService::refusal(503, "the service is busy, try again later", connection.logLine));
        return;
    }
    connection.charged += BodyCharge * count;
    connection.received += count;
    connection.reader->take(bytes, count);
    if (connection.received == connection.length) {
        endBody(loop, connection);
    }
}

void SubmissionServer::endBody(Loop& loop, Connection& connection) {
    std::string reason = connection.reader->finish();
    connection.reader.reset();
    if (!reason.empty()) {
        refuse(loop, connection, SubmissionService::refusal(200, reason, connection.logLine));
        return;
    }
    if (_stopping) {
        refuse(loop, connection,
               SubmissionService::refusal(503, "the service is shutting down, try again later", connection.logLine));
        return;
    }
    connection.stage = Connection::Working;
    watchFor(loop, connection, 0);
    auto* job = new Job();
    job->loop = &loop;
    job->connection = &connection;
    {
        std::lock_guard<std::mutex> lock(_jobsMutex);
        if (!_workersEnd) {
            _jobs.push_back(job);
            job = nullptr;
        }
    }
    if (job != nullptr) {
        delete job;
        connection.stage = Connection::Body; // not the workers' after all
        refuse(loop, connection,
               SubmissionService::refusal(503, "the service is shutting down, try again later", connection.logLine));
        return;
    }
    _jobsChanged.notify_one();
}

// Every refusal closes the connection once it is sent: what the client sends after it is not read as anything.
void SubmissionServer::refuse(Loop& loop, Connection& connection, const Reply& reply) {
    respond(loop, connection, reply, false);
}

void SubmissionServer::respond(Loop& loop, Connection& connection, const Reply& reply, bool keepOpen) {
    logLine(connection.client.empty() ? connection.peer : connection.client, std::to_string(reply.status),
            connection.requestStart, connection.logLine);
    connection.keepOpen = keepOpen && !_stopping;
    connection.out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) +
                     "\r\nDate: " + httpDate() + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                     std::to_string(reply.line.size()) + "\r\n" + (connection.keepOpen ? "" : "Connection: close\r\n") +
                     "\r\n" + reply.line;
    connection.sent = 0;
    connection.stage = Connection::Writing;
    connection.stageStart = Clock::now();
    connection.lastActivity = connection.stageStart;
    connection.reader.reset();
    writeTo(loop, connection);
}

void SubmissionServer::writeTo(Loop& loop, Connection& connection) {
    while (connection.sent < connection.out.size()) {
        ssize_t n = send(connection.socket, connection.out.data() + connection.sent,
                         connection.out.size() - connection.sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            watchFor(loop, connection, EPOLLOUT);
            return;
        }
        if (n <= 0) {
            closeConnection(loop, connection, "");
            return;
        }
        connection.sent += static_cast<size_t>(n);
        connection.lastActivity = Clock::now();
    }
    answered(loop, connection);
}

// After an answer: a SUCCESS leaves the connection open for the next request, whose bytes may have come already;
// anything else ends it. The client is given the time to read the answer: the service stops sending, and reads
// and drops what is still coming (the rest of a refused upload) until the client closes or the linger ends, as
// closing with unread bytes would reset the connection and lose the answer.
void SubmissionServer::answered(Loop& loop, Connection& connection) {
    release(connection);
    connection.out.clear();
    connection.stageStart = Clock::now();
    connection.waitingSince = millisecondsSince(Clock::time_point());
    if (connection.keepOpen) {
        connection.stage = Connection::Head;
        connection.started = false;
        connection.requestStart = connection.stageStart;
        connection.logLine.clear();
        watchFor(loop, connection, EPOLLIN | EPOLLRDHUP);
        if (!connection.in.empty()) {
            std::string pending;
            pending.swap(connection.in);
            takeBytes(loop, connection, pending.data(), pending.size());
        }
        return;
    }
    connection.in.clear();
    connection.stage = Connection::Draining;
    shutdown(connection.socket, SHUT_WR);
    watchFor(loop, connection, EPOLLIN | EPOLLRDHUP);
}

void SubmissionServer::release(Connection& connection) {
    _held -= connection.charged;
    connection.charged = 0;
    std::string().swap(connection.form.archive);
}

// Marks the connection for closing; it goes at the end of the loop's round, so that nothing still working on it
// finds it gone.
void SubmissionServer::closeConnection(Loop& loop, Connection& connection, const std::string& why) {
    if (connection.closing) {
        return;
    }
    connection.closing = true;
    connection.closeReason = why;
    loop.closing.push_back(&connection);
}

void SubmissionServer::reap(Loop& loop) {
    std::vector<Connection*> closing;
    closing.swap(loop.closing);
    for (Connection* connection : closing) {
        if (!connection->closeReason.empty()) {
            logLine(connection->client.empty() ? connection->peer : connection->client, "-", connection->requestStart,
                    "closed: " + connection->closeReason);
        }
        release(*connection);
        watchFor(loop, *connection, 0);
        loop.connections.erase(connection);
        {
            std::lock_guard<std::mutex> lock(_slotsMutex);
            if (connection->registered) {
                _open.erase(connection);
                for (const std::string* key : {&connection->counted, &connection->forwarded}) {
                    auto held = key->empty() ? _perKey.end() : _perKey.find(*key);
                    if (held != _perKey.end() && --held->second == 0) {
                        _perKey.erase(held);
                    }
                }
            }
            close(connection->socket);
        }
        delete connection;
    }
}

// The answers the workers finished, sent from the loop that owns their connections.
void SubmissionServer::finished(Loop& loop) {
    std::vector<Job*> done;
    {
        std::lock_guard<std::mutex> lock(loop.doneMutex);
        done.swap(loop.done);
    }
    for (Job* job : done) {
        Connection& connection = *job->connection;
        respond(loop, connection, job->reply, job->reply.delivered && connection.keepOpen);
        delete job;
    }
}

// Closes the connections that passed a bound: the head not whole in time, the request not whole in time, or
// nothing sent or read for the idle time; and ends the linger of closing ones.
void SubmissionServer::sweep(Loop& loop) {
    Clock::time_point now = Clock::now();
    std::vector<std::pair<Connection*, std::string>> due;
    for (Connection* connection : loop.connections) {
        int stage = connection->stage;
        long long waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - connection->stageStart).count();
        long long quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - connection->lastActivity).count();
        long long taken = std::chrono::duration_cast<std::chrono::milliseconds>(now - connection->requestStart).count();
        if (stage == Connection::Draining) {
            if (waited >= 1000LL * _settings.lingerSeconds) {
                due.emplace_back(connection, "");
            }
        } else if (stage == Connection::Head && waited >= 1000LL * _settings.headSeconds) {
            due.emplace_back(connection, connection->started ? "the request head did not come whole within " +
                                                                   std::to_string(_settings.headSeconds) + " s"
                                         : connection->served ? ""
                                                              : "no request within " +
                                                                    std::to_string(_settings.headSeconds) + " s");
        } else if (stage == Connection::Body && taken >= 1000LL * _settings.requestSeconds) {
            due.emplace_back(connection,
                             "the request took longer than " + std::to_string(_settings.requestSeconds) + " s");
        } else if (stage != Connection::Working && quiet >= 1000LL * _settings.idleSeconds) {
            due.emplace_back(connection, stage == Connection::Head && !connection->started ? ""
                                                                                           : "the client went quiet");
        }
    }
    for (auto& [connection, why] : due) {
        closeConnection(loop, *connection, why);
    }
}

bool SubmissionServer::reserve(size_t bytes) {
    size_t held = _held.load();
    do {
        if (held + bytes > _settings.memoryBudget) {
            return false;
        }
    } while (!_held.compare_exchange_weak(held, held + bytes));
    return true;
}

void SubmissionServer::work() {
    for (;;) {
        Job* job;
        {
            std::unique_lock<std::mutex> lock(_jobsMutex);
            _jobsChanged.wait(lock, [this] { return !_jobs.empty() || _workersEnd; });
            if (_jobs.empty()) {
                return;
            }
            job = _jobs.front();
            _jobs.pop_front();
        }
        Connection& connection = *job->connection;
        if (_stopping) {
            job->reply =
                SubmissionService::refusal(503, "the service is shutting down, try again later", connection.logLine);
        } else if (Clock::now() - job->queued > std::chrono::seconds(_settings.queueSeconds)) {
            job->reply = SubmissionService::refusal(503, "the service is busy, try again later", connection.logLine);
        } else {
            job->reply = _service.deliver(connection.form, limitKey(connection.client), SubmissionService::secondsNow(),
                                          _stopping, connection.logLine);
        }
        Loop& loop = *job->loop;
        {
            std::lock_guard<std::mutex> lock(loop.doneMutex);
            loop.done.push_back(job);
        }
        uint64_t one = 1;
        if (write(loop.wake, &one, sizeof one) < 0) {
            // the counter is full, so the loop is woken already
        }
    }
}

// Behind the proxy, its connections name their client in the last address of X-Forwarded-For, which the proxy
// appended; that must be an IP address, or the request is refused (wrong says what came). Anyone else's
// X-Forwarded-For is no more than a claim, and is not looked at.
std::string SubmissionServer::clientOf(const Connection& connection, const RequestHead& head,
                                       std::string& wrong) const {
    if (_settings.proxy.empty() || connection.peer != _settings.proxy) {
        return connection.peer;
    }
    bool present = false;
    std::string forwarded;
    for (const auto& field : head.fields) {
        if (lowerCase(field.first) == "x-forwarded-for") {
            present = true;
            forwarded = field.second;
        }
    }
    std::string last = forwarded.substr(forwarded.rfind(',') + 1);
    size_t first = last.find_first_not_of(" \t");
    last = first == std::string::npos ? "" : last.substr(first, last.find_last_not_of(" \t") - first + 1);
    std::string client = canonicalAddress(last);
    if (client.empty()) {
        wrong = present ? forwarded : "none";
        return connection.peer;
    }
    return client;
}

void SubmissionServer::logLine(const std::string& client, const std::string& status, Clock::time_point since,
                               const std::string& outcome) {
    _log(escaped(client) + " " + status + " " + std::to_string(millisecondsSince(since)) + " ms " +
         escaped(outcome, std::string::npos));
}

} // namespace wv
} // namespace kw
