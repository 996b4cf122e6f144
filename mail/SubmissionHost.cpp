/*
 * Returns the host name and port compiled in from the build settings.
 */
#include "mail/SubmissionHost.h"

#include "BuildSettings.h"

namespace kw {
namespace wv {

const char* submissionHost() { return ZT_SUBMISSION_HOST; }

int submissionPort() { return ZT_SUBMISSION_PORT; }

} // namespace wv
} // namespace kw
