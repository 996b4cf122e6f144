// Mails the current picture frame to the recipients of the email dialog through the submission server.
#pragma once

#include "foundation/String.h"

namespace kw {
namespace wv {

class PictureFrameDescription;

// How long resolving, connecting, each send and each receive may take.
constexpr int SubmissionTimeout = 30000;

// True when the server answered "SUCCESS"; otherwise false with the text to show the user.
bool sendPictureFrame(const String& workingDirectory, const PictureFrameDescription& instance, String& errorMessage,
                      int timeoutMilliseconds = SubmissionTimeout);

} // namespace wv
} // namespace kw
