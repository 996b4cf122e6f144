// Stands in for the program's submission host setting in the loopback tests: 127.0.0.1, on the port that the
// test run names in ZT_TEST_SUBMISSION_PORT (the service's, or a test peer's), read at every submission.
#include "mail/SubmissionHost.h"

#include <cstdlib>

namespace kw {
namespace wv {

const char* submissionHost() { return "127.0.0.1"; }

int submissionPort() {
    const char* port = std::getenv("ZT_TEST_SUBMISSION_PORT");
    return port != nullptr ? std::atoi(port) : 80;
}

} // namespace wv
} // namespace kw
