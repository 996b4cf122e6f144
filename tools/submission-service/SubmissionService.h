// The submission service's handling of one connection: reads exactly one submission request, checks it, stores
// the archive, mails it and answers with a "SUCCESS" or "FAILURE: <reason>" line.
#pragma once

#include <string>
#include <vector>

namespace kw {
namespace wv {

struct ServiceSettings {
    std::string storeFolder;
    std::vector<std::string> sendmail{"/usr/sbin/sendmail", "-t", "-i"};
    std::string from = "zintaro@localhost";
    size_t maxArchive = 4 << 20;
};

class SubmissionService {
public:
    explicit SubmissionService(const ServiceSettings& settings);

    // Serves the request on the connected socket and returns a line for the service's log. The socket's own
    // time-outs bound the wait for a slow client.
    std::string serve(int connection);

    // The answer to a request (head up to its blank line, and its body), with the log line.
    std::string answer(const std::string& head, const std::string& body, std::string& logLine);

private:
    std::string store(const std::string& archive, std::string& path);
    std::string mail(const struct SubmissionForm& form);

    ServiceSettings _settings;
    unsigned _stored;
};

} // namespace wv
} // namespace kw
