// What the submission service decides about one request, apart from how the bytes come and go: the checks of the
// request's head before its body is read, the limits on how often a client and the service as a whole may mail,
// and, for a form that passed, storing the archive durably and mailing it. Every answer is a "SUCCESS" or
// "FAILURE: <reason>" line with its HTTP status, and a line for the service's log. Safe to use from several
// threads at once.
#pragma once

#include "tools/submission-service/RateLimit.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kw {
namespace wv {

struct SubmissionForm;

struct ServiceSettings {
    std::string storeFolder;
    std::vector<std::string> sendmail{"/usr/sbin/sendmail", "-t", "-i"};
    std::string from = "zintaro@localhost";
    size_t maxArchive = 4 << 20;
    // The longest the mail program may take before it is killed; below the 30 s the program waits for an answer.
    int mailSeconds = 20;
    // Submissions that may be mailed in any hour (0: no limit): from one client address (an IPv6 one by its /64
    // network), from one sender address, and to one recipient address; and by the whole service, an emergency
    // brake far above what people send. Only what is mailed counts.
    unsigned clientLimit = 20;
    unsigned senderLimit = 20;
    unsigned recipientLimit = 10;
    unsigned hourlyCap = 20000;
    // The clients, senders and recipients remembered for the limits; past this the longest quiet go first.
    size_t maxKeys = 100000;
};

// A request's first line as it came (the target unparsed) and its header fields in their order.
struct RequestHead {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> fields;
};

struct Reply {
    unsigned status;
    std::string line;
    // The picture frame went out by mail; the connection may then stay open for the next request.
    bool delivered = false;
};

class SubmissionService {
public:
    explicit SubmissionService(const ServiceSettings& settings);

    // The checks of the head, its framing first: true with the body's length, or false with the refusal.
    bool admit(const RequestHead& head, size_t& length, Reply& refusal, std::string& logLine) const;
    // Whether the client (its limit key) may submit at now (seconds), before its body is read; nothing is counted.
    bool allow(const std::string& client, double now, Reply& refusal, std::string& logLine);
    // Stores the archive of a form that passed, then mails it, once the client, the sender, each recipient and the
    // service are within their hourly numbers; only a mail that went is counted. stop ends a mail program that is
    // still running.
    Reply deliver(const SubmissionForm& form, const std::string& client, double now, const std::atomic<bool>& stop,
                  std::string& logLine);

    // A whole request at once: the head's checks, the form, and the delivery.
    Reply answer(const RequestHead& head, const std::string& body, std::string& logLine);

    const ServiceSettings& getSettings() const { return _settings; }

    static Reply refusal(unsigned status, const std::string& reason, std::string& logLine);
    // The clock of the limits: seconds of the system's steady clock.
    static double secondsNow();

private:
    std::string store(const std::string& archive, std::string& path, int& file);
    bool flush(int file);
    std::string mail(const SubmissionForm& form, const std::atomic<bool>& stop, std::string& note);
    bool count(const SubmissionForm& form, const std::string& client, double now, Reply& refused,
               std::string& logLine);
    void uncount(const SubmissionForm& form, const std::string& client);

    ServiceSettings _settings;
    std::atomic<unsigned> _stored;
    RateLimit _clients;
    RateLimit _senders;
    RateLimit _recipients;
    RateLimit _mails;
    std::mutex _syncMutex;
    std::condition_variable _syncChanged;
    bool _syncRunning = false;
    unsigned long long _syncWanted = 0;
    unsigned long long _syncDone = 0;
    unsigned long long _syncFailedUpTo = 0;
};

} // namespace wv
} // namespace kw
