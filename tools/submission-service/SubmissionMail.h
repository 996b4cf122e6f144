// The mail a submission becomes: MIME with a short note and the archive attached as a .pfa. It comes from the
// service's own address and answers go to the sender, as the sender's address is only what the form claims.
#pragma once

#include "tools/submission-service/SubmissionForm.h"

#include <string>

namespace kw {
namespace wv {

// from: the service's own address; boundary: a text that occurs nowhere in the mail's parts.
std::string composeSubmissionMail(const SubmissionForm& form, const std::string& from, const std::string& boundary,
                                  const std::string& date);

} // namespace wv
} // namespace kw
