// Which way a picture frame goes out: to the submission service the user names in the setting "submissionServer"
// ("host" or "host:port"), else to the one the build names, else through the user's own mail program.
#pragma once

#include "foundation/String.h"

namespace kw {
namespace wv {

// The per-user setting, a text value under the product's key.
inline constexpr const char* SubmissionServerSetting = "submissionServer";
inline constexpr int DefaultSubmissionPort = 80;

struct MailWay {
    enum Kind { MailProgram, Submission, BadSetting };

    Kind kind = MailProgram;
    // For Submission: where to post.
    String host;
    int port = 0;
    // For BadSetting: what to tell the user.
    String errorMessage;
};

// "host" or "host:port" (1 to 65535), blanks at both ends dropped; false for anything else, such as an empty host,
// a blank inside, a second colon or a port that is no number.
bool parseServerAddress(const String& text, String& host, int& port);

// setting: the user's value (empty when there is none); buildHost: the build's default host, empty for none.
MailWay chooseMailWay(const String& setting, const char* buildHost, int buildPort);

// What came of mailing, for the words the user is shown.
enum class MailOutcome {
    Submitted,        // the service answered that it mailed the picture frame
    Failed,           // the archive could not be packed, or the service could not be reached or refused it;
                      // the error says why
    Handed,           // the user's mail program took the message and the user sent it
    Cancelled,        // the user closed the message in the mail program without sending it
    NoMailProgram,    // no mail program answered the call (none installed, or it failed)
};

} // namespace wv
} // namespace kw
