// The submission service on the network: a few event loops (epoll) that read many requests side by side, so that
// a slow or stalled client holds only its own connection, and workers that store and mail, so that a mail program
// taking its time holds up no reading. Heads are read strictly (HttpHead) and their framing checked before a byte
// of a body is believed; after any refusal the connection is closed, never read on. The head must come whole
// within a short bound and the request within a longer one; memory is charged for the bytes that came, not the
// ones a head promised; connection slots are shared fairly between client addresses. Each request gives one log
// line, its outside text escaped.
#pragma once

#include "tools/submission-service/SubmissionService.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kw {
namespace wv {

struct ServerSettings {
    std::string address = "127.0.0.1";
    int port = 80;
    unsigned threads = 2;  // event loops reading and answering requests
    unsigned workers = 0;  // submissions stored and mailed at once; 0: scaled with the machine's processors
    unsigned connections = 4096;
    // Connections from one client at once (0: no limit): an IPv4 address, an IPv6 /64 network, or behind the
    // proxy the client it forwards.
    unsigned perAddress = 16;
    unsigned idleSeconds = 10;     // a client that sends or reads nothing for this long is dropped
    unsigned headSeconds = 5;      // the longest a request's head may take to arrive whole
    unsigned requestSeconds = 120; // the longest a request may take to arrive, head and body
    unsigned queueSeconds = 5;     // a submission that waits longer for a worker is answered that the service is busy
    unsigned lingerSeconds = 2;    // after a refusal, what the client still sends is read and dropped this long
    size_t memoryBudget = size_t(512) << 20; // bytes of request bodies and their mails held at once
    // A reverse proxy's address: for its connections alone the client is the last address of X-Forwarded-For,
    // which must be an IP address.
    std::string proxy;
};

class SubmissionServer {
public:
    using Log = std::function<void(const std::string& line)>;

    SubmissionServer(SubmissionService& service, const ServerSettings& settings, Log log);
    ~SubmissionServer();

    // Listens and serves from now on; false with the reason when it cannot.
    bool start(std::string& error);
    int getPort() const { return _port; }
    // The workers it started with (the setting, or what the machine gave).
    unsigned getWorkerCount() const { return static_cast<unsigned>(_workers.size()); }
    // Stops taking connections, answers what is being worked on (a running mail program is killed, its archive
    // kept), closes what is still arriving, and ends within about a second.
    void stop();

    struct Connection;
    struct Loop;
    struct Job;

private:
    using Clock = std::chrono::steady_clock;

    void run(Loop& loop);
    void acceptAll(Loop& loop);
    enum Admission { Admitted, OverShare, Full };
    Admission admitConnection(Connection& connection);
    void readFrom(Loop& loop, Connection& connection);
    void takeBytes(Loop& loop, Connection& connection, const char* bytes, size_t count);
    void startRequest(Loop& loop, Connection& connection);
    bool admitRequest(Connection& connection, const RequestHead& head, Reply& refusal);
    void takeBody(Loop& loop, Connection& connection, const char* bytes, size_t count);
    void endBody(Loop& loop, Connection& connection);
    void refuse(Loop& loop, Connection& connection, const Reply& reply);
    void respond(Loop& loop, Connection& connection, const Reply& reply, bool keepOpen);
    void writeTo(Loop& loop, Connection& connection);
    void answered(Loop& loop, Connection& connection);
    void closeConnection(Loop& loop, Connection& connection, const std::string& why);
    void reap(Loop& loop);
    void finished(Loop& loop);
    void sweep(Loop& loop);
    void watchFor(Loop& loop, Connection& connection, unsigned events);
    void release(Connection& connection);
    bool reserve(size_t bytes);
    void work();
    std::string clientOf(const Connection& connection, const RequestHead& head, std::string& wrong) const;
    bool countClient(Connection& connection, const std::string& key);
    void logLine(const std::string& client, const std::string& status, Clock::time_point since,
                 const std::string& outcome);

    SubmissionService& _service;
    ServerSettings _settings;
    Log _log;
    int _listener;
    int _port;
    std::atomic<bool> _stopping;
    std::atomic<size_t> _held;

    std::vector<std::unique_ptr<Loop>> _loops;
    std::vector<std::thread> _loopThreads;

    std::mutex _jobsMutex;
    std::condition_variable _jobsChanged;
    std::deque<Job*> _jobs;
    bool _workersEnd;
    std::vector<std::thread> _workers;

    // The connection slots: every open connection, and how many each client key holds.
    std::mutex _slotsMutex;
    std::unordered_set<Connection*> _open;
    std::unordered_map<std::string, unsigned> _perKey;
};

} // namespace wv
} // namespace kw
