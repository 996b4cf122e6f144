// The fields of one received submission, decoded and checked: the sender, one to three recipients and the
// archive. Everything here came from the network, so nothing is trusted until check() has passed it.
#pragma once

#include <string>
#include <vector>

namespace kw {
namespace wv {

struct SubmissionForm {
    std::string senderName;
    std::string senderEmail;
    std::vector<std::string> recipientEmails;
    // Parallel to recipientEmails when the joined names split into as many parts; empty otherwise (a name
    // with a comma in it makes the split ambiguous), and recipientNameText keeps them as sent.
    std::vector<std::string> recipientNames;
    std::string recipientNameText;
    std::string archive;

    // Decodes a form body; "" on success, otherwise the reason for the answer's FAILURE line.
    std::string parse(const std::string& body, size_t maxArchive);
};

} // namespace wv
} // namespace kw
