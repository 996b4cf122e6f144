#include "tools/submission-service/SubmissionServer.h"

#include "tools/submission-service/FormReader.h"
#include "tools/submission-service/SubmissionForm.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kw {
namespace wv {

namespace {

// Each connection's own memory in the HTTP library: the head and the body's read buffer.
const size_t ConnectionMemory = 32 * 1024;
const int ListenBacklog = 1024;
// Past this, what the library said last is kept for the log line of the request it concerned.
thread_local std::string lastLibraryMessage;

using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string addressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (address != nullptr && address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    } else if (address != nullptr && address->sa_family == AF_INET6) {
        const in6_addr& at = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&at)) {
            inet_ntop(AF_INET, &at.s6_addr[12], text, sizeof text);
        } else {
            inet_ntop(AF_INET6, &at, text, sizeof text);
        }
    }
    return text;
}

std::string peerOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return addressText(info != nullptr ? info->client_addr : nullptr);
}

// What the limits count a client by: an IPv4 address as it is, an IPv6 one by its /64 network, as one site
// usually holds a whole one.
std::string limitKey(const std::string& client) {
    in6_addr at;
    if (inet_pton(AF_INET6, client.c_str(), &at) != 1) {
        return client;
    }
    std::memset(&at.s6_addr[8], 0, 8);
    char text[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, &at, text, sizeof text);
    return std::string(text) + "/64";
}

MHD_Result collectField(void* fields, MHD_ValueKind, const char* name, const char* value) {
    static_cast<std::vector<std::pair<std::string, std::string>>*>(fields)->emplace_back(name, value ? value : "");
    return MHD_YES;
}

std::string terminationText(int termination) {
    switch (termination) {
    case MHD_REQUEST_TERMINATED_TIMEOUT_REACHED:
        return "the client went quiet";
    case MHD_REQUEST_TERMINATED_CLIENT_ABORT:
        return "the client left before the request was complete";
    case MHD_REQUEST_TERMINATED_DAEMON_SHUTDOWN:
        return "the service stopped";
    case MHD_REQUEST_TERMINATED_READ_ERROR:
        return "the connection failed";
    default:
        return "the request was malformed";
    }
}

// The trampolines from the library's callbacks to the server.

void* onUri(void* server, const char* target, MHD_Connection* connection) {
    return static_cast<SubmissionServer*>(server)->startRequest(target, connection);
}

MHD_Result onAccess(void* server, MHD_Connection*, const char*, const char* method, const char* version,
                    const char* upload, size_t* size, void** request) {
    lastLibraryMessage.clear();
    return static_cast<SubmissionServer*>(server)->handle(*static_cast<SubmissionServer::Request*>(*request), method,
                                                          version, upload, size) != 0
               ? MHD_YES
               : MHD_NO;
}

void onCompleted(void* server, MHD_Connection*, void** request, MHD_RequestTerminationCode termination) {
    static_cast<SubmissionServer*>(server)->endRequest(static_cast<SubmissionServer::Request*>(*request),
                                                       termination);
    *request = nullptr;
}

void onConnection(void* server, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<SubmissionServer*>(server);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        self->connectionStarted(connection, context);
    } else {
        self->connectionClosed(static_cast<SubmissionServer::Link*>(*context));
    }
}

// A message may quote the request; it goes into a log line only as one line of printable text.
void onLibraryMessage(void*, const char* format, va_list arguments) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, arguments);
    for (char* c = text; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) < 32 || *c == 127) {
            *c = ' ';
        }
    }
    lastLibraryMessage = trimmed(text);
}

} // namespace

// A connection, watched for the time its current request takes to arrive.
struct SubmissionServer::Link {
    int socket;
    std::string peer;
    Clock::time_point since; // when its current request (or the wait for one) began
    bool busy = false;       // its request is being worked on or answered, which has bounds of its own
    bool cut = false;        // closed for taking too long
    bool served = false;     // a request came on it
};

struct SubmissionServer::Request {
    enum Stage { Head, Body, Working, Ready, Answered };

    MHD_Connection* connection;
    Link* link;
    std::string target;
    Clock::time_point start = Clock::now();
    Stage stage = Head;
    std::string client;
    size_t length = 0;
    size_t received = 0;
    size_t reserved = 0;
    SubmissionForm form;
    std::unique_ptr<FormReader> reader;
    Clock::time_point queued;
    Reply reply;
    std::string logLine;
    bool logged = false;
};

SubmissionServer::SubmissionServer(SubmissionService& service, const ServerSettings& settings, Log log)
    : _service(service), _settings(settings), _log(std::move(log)), _daemon(nullptr), _port(0), _stopping(false),
      _held(0), _workersEnd(false), _watchEnd(false) {}

SubmissionServer::~SubmissionServer() { stop(); }

bool SubmissionServer::start(std::string& error) {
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
    int listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    bool bound = listener >= 0 && bind(listener, found->ai_addr, found->ai_addrlen) == 0 &&
                 listen(listener, ListenBacklog) == 0;
    freeaddrinfo(found);
    sockaddr_storage at{};
    socklen_t size = sizeof at;
    if (!bound || getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        error = "cannot listen on " + _settings.address + ":" + port + ": " + std::strerror(errno);
        if (listener >= 0) {
            close(listener);
        }
        return false;
    }
    _port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&at)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&at)->sin_port);
    // poll rather than epoll: with epoll the library misses a client's end that comes in the same packet as the
    // last of its data, and such a connection would wait for the idle time-out.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG |
                     (family == AF_INET6 ? MHD_USE_IPv6 : 0);
    unsigned perAddress = _settings.proxy.empty() ? _settings.perAddress : 0;
    _daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &onAccess, this, MHD_OPTION_EXTERNAL_LOGGER, &onLibraryMessage, this,
        MHD_OPTION_LISTEN_SOCKET, listener,
        MHD_OPTION_THREAD_POOL_SIZE, _settings.threads, MHD_OPTION_CONNECTION_LIMIT, _settings.connections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, perAddress, MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemory,
        MHD_OPTION_CONNECTION_TIMEOUT, _settings.idleSeconds, MHD_OPTION_URI_LOG_CALLBACK, &onUri, this,
        MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, this, MHD_OPTION_NOTIFY_CONNECTION, &onConnection, this,
        MHD_OPTION_END);
    if (_daemon == nullptr) {
        error = "the HTTP server did not start" + (lastLibraryMessage.empty() ? "" : ": " + lastLibraryMessage);
        close(listener);
        return false;
    }
    for (unsigned i = 0; i < std::max(1u, _settings.workers); ++i) {
        _workers.emplace_back([this] { work(); });
    }
    _watcher = std::thread([this] { watch(); });
    return true;
}

void SubmissionServer::stop() {
    if (_daemon == nullptr) {
        return;
    }
    Clock::time_point begun = Clock::now();
    _stopping = true;
    int listener = MHD_quiesce_daemon(_daemon);
    if (listener >= 0) {
        close(listener);
    }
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
    {
        // What was answered is given the rest of the second to go out; what still arrives is closed.
        std::unique_lock<std::mutex> lock(_linksMutex);
        _watchEnd = true;
        while (!_links.empty() && Clock::now() - begun < std::chrono::milliseconds(900)) {
            for (Link* link : _links) {
                if (!link->busy) {
                    shutdown(link->socket, SHUT_RDWR);
                }
            }
            _linksChanged.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    _linksChanged.notify_all();
    _watcher.join();
    MHD_stop_daemon(_daemon);
    _daemon = nullptr;
}

void* SubmissionServer::startRequest(const char* target, MHD_Connection* connection) {
    auto* request = new Request();
    request->connection = connection;
    request->target = target;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    request->link = static_cast<Link*>(info->socket_context);
    std::lock_guard<std::mutex> lock(_linksMutex);
    request->link->served = true;
    return request;
}

int SubmissionServer::handle(Request& request, const char* method, const char* version, const char* upload,
                             size_t* size) {
    switch (request.stage) {
    case Request::Head:
        return takeHead(request, method, version);
    case Request::Body:
        if (*size == 0) {
            return endBody(request);
        }
        if (_stopping) {
            return 0;
        }
        request.received += *size;
        request.reader->take(upload, *size);
        *size = 0;
        return 1;
    case Request::Ready:
        return answer(request, request.reply);
    default:
        return 1;
    }
}

int SubmissionServer::takeHead(Request& request, const char* method, const char* version) {
    RequestHead head{method, request.target, version, {}};
    MHD_get_connection_values(request.connection, MHD_HEADER_KIND, &collectField, &head.fields);
    request.client = clientOf(request.connection, head);
    Reply refusal;
    if (_stopping) {
        refusal = SubmissionService::refusal(503, "the service is shutting down, try again later", request.logLine);
    } else if (_service.admit(head, request.length, refusal, request.logLine) &&
               _service.allow(limitKey(request.client), SubmissionService::secondsNow(), refusal, request.logLine)) {
        // The archive read from the body, its mail and what the encoders hold meanwhile take up to about three
        // times the body's length (measured with the load harness).
        if (!reserve(3 * request.length)) {
            refusal = SubmissionService::refusal(503, "the service is busy, try again later", request.logLine);
        } else {
            request.reserved = 3 * request.length;
            request.reader.reset(new FormReader(request.form, _service.getSettings().maxArchive));
            request.stage = Request::Body;
            return 1;
        }
    }
    return answer(request, refusal);
}

int SubmissionServer::endBody(Request& request) {
    std::string reason = request.received == request.length ? request.reader->finish()
                                                             : "body does not match its content length";
    request.reader.reset();
    if (!reason.empty()) {
        return answer(request, SubmissionService::refusal(request.received == request.length ? 200 : 400, reason,
                                                          request.logLine));
    }
    {
        std::lock_guard<std::mutex> lock(_linksMutex);
        request.link->busy = true;
    }
    request.stage = Request::Working;
    request.queued = Clock::now();
    MHD_suspend_connection(request.connection);
    {
        std::lock_guard<std::mutex> lock(_jobsMutex);
        _jobs.push_back(&request);
    }
    _jobsChanged.notify_one();
    return 1;
}

int SubmissionServer::answer(Request& request, const Reply& reply) {
    MHD_Response* response = MHD_create_response_from_buffer(reply.line.size(), const_cast<char*>(reply.line.data()),
                                                             MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    if (_stopping) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    }
    MHD_Result queued = MHD_queue_response(request.connection, reply.status, response);
    MHD_destroy_response(response);
    {
        std::lock_guard<std::mutex> lock(_linksMutex);
        request.link->busy = true;
    }
    request.stage = Request::Answered;
    logLine(request.client, std::to_string(reply.status), request.start, request.logLine);
    request.logged = true;
    return queued == MHD_YES;
}

void SubmissionServer::endRequest(Request* request, int termination) {
    if (request == nullptr) {
        return;
    }
    if (!request->logged) {
        std::string status = "-";
        std::string why;
        {
            std::lock_guard<std::mutex> lock(_linksMutex);
            why = request->link->cut ? "the request took longer than " + std::to_string(_settings.requestSeconds) + " s"
                  : _stopping        ? "the service stopped"
                                     : terminationText(termination);
        }
        // The HTTP library answers a head it cannot take by itself, and says so in its message.
        size_t code = lastLibraryMessage.find("response code is ");
        if (code != std::string::npos) {
            status = lastLibraryMessage.substr(code + 17, 3);
            why = std::string("refused by the HTTP server: ") + MHD_get_reason_phrase_for(std::atoi(status.c_str()));
        } else if (!lastLibraryMessage.empty() && termination == MHD_REQUEST_TERMINATED_WITH_ERROR) {
            why += " (" + lastLibraryMessage + ")";
        }
        lastLibraryMessage.clear();
        logLine(request->client.empty() ? request->link->peer : request->client, status, request->start,
                "closed: " + why);
    }
    _held -= request->reserved;
    {
        std::lock_guard<std::mutex> lock(_linksMutex);
        request->link->busy = false;
        request->link->since = Clock::now();
    }
    delete request;
}

void SubmissionServer::connectionStarted(MHD_Connection* connection, void** context) {
    auto* link = new Link();
    link->socket = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
    link->peer = peerOf(connection);
    link->since = Clock::now();
    *context = link;
    std::lock_guard<std::mutex> lock(_linksMutex);
    _links.insert(link);
}

void SubmissionServer::connectionClosed(Link* link) {
    if (link->cut && !link->served) {
        logLine(link->peer, "-", link->since,
                "closed: no request within " + std::to_string(_settings.requestSeconds) + " s");
    }
    {
        std::lock_guard<std::mutex> lock(_linksMutex);
        _links.erase(link);
    }
    _linksChanged.notify_all();
    delete link;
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
        Request* request;
        {
            std::unique_lock<std::mutex> lock(_jobsMutex);
            _jobsChanged.wait(lock, [this] { return !_jobs.empty() || _workersEnd; });
            if (_jobs.empty()) {
                return;
            }
            request = _jobs.front();
            _jobs.pop_front();
        }
        if (_stopping) {
            request->reply =
                SubmissionService::refusal(503, "the service is shutting down, try again later", request->logLine);
        } else if (Clock::now() - request->queued > std::chrono::seconds(_settings.queueSeconds)) {
            request->reply = SubmissionService::refusal(503, "the service is busy, try again later", request->logLine);
        } else {
            request->reply =
                _service.deliver(request->form, SubmissionService::secondsNow(), _stopping, request->logLine);
        }
        std::string().swap(request->form.archive);
        request->stage = Request::Ready;
        MHD_resume_connection(request->connection);
    }
}

// Closes the connections whose request is taking longer than its bound to arrive.
void SubmissionServer::watch() {
    std::unique_lock<std::mutex> lock(_linksMutex);
    while (!_watchEnd) {
        Clock::time_point limit = Clock::now() - std::chrono::seconds(_settings.requestSeconds);
        for (Link* link : _links) {
            if (!link->busy && !link->cut && link->since < limit) {
                link->cut = true;
                shutdown(link->socket, SHUT_RDWR);
            }
        }
        _linksChanged.wait_for(lock, std::chrono::milliseconds(250));
    }
}

std::string SubmissionServer::clientOf(MHD_Connection* connection, const RequestHead& head) const {
    std::string peer = peerOf(connection);
    if (_settings.proxy.empty() || peer != _settings.proxy) {
        return peer;
    }
    std::string forwarded;
    for (const auto& field : head.fields) {
        if (lowerCase(field.first) == "x-forwarded-for") {
            forwarded = field.second;
        }
    }
    std::string last = trimmed(forwarded.substr(forwarded.rfind(',') + 1));
    return last.empty() ? peer : last;
}

void SubmissionServer::logLine(const std::string& client, const std::string& status, Clock::time_point since,
                               const std::string& outcome) {
    _log(client + " " + status + " " + std::to_string(millisecondsSince(since)) + " ms " + outcome);
}

} // namespace wv
} // namespace kw
