// The submission service on the network: an HTTP server (GNU libmicrohttpd) whose polling threads read many
// requests side by side, so that a slow or stalled client holds only its own connection, and a few workers that
// store and mail, so that a mail program taking its time holds up no reading. The time a request may take to
// arrive is bounded in all, not only between two bytes; the bodies held at once are bounded by a memory budget.
// Each request gives one log line.
#pragma once

#include "tools/submission-service/SubmissionService.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct MHD_Connection;
struct MHD_Daemon;

namespace kw {
namespace wv {

struct ServerSettings {
    std::string address = "127.0.0.1";
    int port = 80;
    unsigned threads = 4;  // polling threads
    unsigned workers = 8;  // submissions stored and mailed at once
    unsigned connections = 512;
    unsigned perAddress = 16; // connections from one client address at once (0: no limit)
    unsigned idleSeconds = 10;     // a client that sends or reads nothing for this long is dropped
    unsigned requestSeconds = 120; // the longest a request may take to arrive, head and body
    unsigned queueSeconds = 5;     // a submission that waits longer for a worker is answered that the service is busy
    size_t memoryBudget = size_t(512) << 20; // bytes of request bodies and their mails held at once
    // A reverse proxy's address: for its connections the client is the last address of X-Forwarded-For, and the
    // limit per address is left to the proxy.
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
    // Stops taking connections, answers what is being worked on (a running mail program is killed, its archive
    // kept), closes what is still arriving, and ends within about a second.
    void stop();

    // The libmicrohttpd callbacks, which reach the server through their closure.
    struct Link;
    struct Request;
    void* startRequest(const char* target, MHD_Connection* connection);
    int handle(Request& request, const char* method, const char* version, const char* upload, size_t* size);
    void endRequest(Request* request, int termination);
    void connectionStarted(MHD_Connection* connection, void** context);
    void connectionClosed(Link* link);

private:
    using Clock = std::chrono::steady_clock;

    int takeHead(Request& request, const char* method, const char* version);
    int endBody(Request& request);
    int answer(Request& request, const Reply& reply);
    bool reserve(size_t bytes);
    void work();
    void watch();
    void cutIdle(bool all);
    std::string clientOf(MHD_Connection* connection, const RequestHead& head) const;
    void logLine(const std::string& client, const std::string& status, Clock::time_point since,
                 const std::string& outcome);

    SubmissionService& _service;
    ServerSettings _settings;
    Log _log;
    MHD_Daemon* _daemon;
    int _port;
    std::atomic<bool> _stopping;
    std::atomic<size_t> _held;

    std::mutex _jobsMutex;
    std::condition_variable _jobsChanged;
    std::deque<Request*> _jobs;
    bool _workersEnd;
    std::vector<std::thread> _workers;

    std::mutex _linksMutex;
    std::condition_variable _linksChanged;
    std::set<Link*> _links;
    bool _watchEnd;
    std::thread _watcher;
};

} // namespace wv
} // namespace kw
