// What the submission service decides about one request, apart from how the bytes come and go: the checks of the
// request's head before its body is read, the limits on how often a client and the service as a whole may mail,
// and, for a form that passed, storing the archive durably and mailing it. Every answer is a "SUCCESS" or
// "FAILURE: <reason>" line with its HTTP status, and a line for the service's log. Safe to use from several
// threads at once.
#pragma once

#include "tools/submission-service/RateLimit.h"

#include <atomic>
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
    // Submissions one client address may make in any hour, and mails the service may send in any hour (0: no
    // limit).
    unsigned clientLimit = 20;
    unsigned hourlyCap = 500;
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
};

class SubmissionService {
public:
    explicit SubmissionService(const ServiceSettings& settings);

    // The checks of the head: true with the body's length, or false with the refusal.
    bool admit(const RequestHead& head, size_t& length, Reply& refusal, std::string& logLine) const;
    // Counts a submission of the client at now (seconds); false with the refusal once the client has made its
    // hourly number, or the service has sent its own.
    bool allow(const std::string& client, double now, Reply& refusal, std::string& logLine);
    // Stores the archive of a form that passed, then mails it; stop ends a mail program that is still running.
    Reply deliver(const SubmissionForm& form, double now, const std::atomic<bool>& stop, std::string& logLine);

    // A whole request at once: the head's checks, the form, and the delivery.
    Reply answer(const RequestHead& head, const std::string& body, std::string& logLine);

    const ServiceSettings& getSettings() const { return _settings; }

    static Reply refusal(unsigned status, const std::string& reason, std::string& logLine);
    // The clock of the limits: seconds of the system's steady clock.
    static double secondsNow();

private:
    std::string store(const std::string& archive, std::string& path);
    std::string mail(const SubmissionForm& form, const std::atomic<bool>& stop);

    ServiceSettings _settings;
    std::atomic<unsigned> _stored;
    RateLimit _clients;
    RateLimit _mails;
};

} // namespace wv
} // namespace kw
