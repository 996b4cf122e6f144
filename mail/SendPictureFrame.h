// Mails a picture frame to the recipients the email dialog collected, through the submission server.
#pragma once

#include "foundation/String.h"

namespace kw {
namespace wv {

class PictureFrameDescription;
struct MailRequest;

// How long resolving, connecting, each send and each receive may take.
constexpr int SubmissionTimeout = 30000;

// True when the server answered "SUCCESS"; otherwise false with the text to show the user.
bool sendPictureFrame(const String& workingDirectory, const PictureFrameDescription& instance,
                      const MailRequest& request, String& errorMessage, int timeoutMilliseconds = SubmissionTimeout);

} // namespace wv
} // namespace kw
