// Mails a picture frame to the recipients the email dialog collected: through the submission service the user's
// setting or the build names, otherwise through the user's own mail program. The file a user attaches by hand
// comes from savePictureFrame (PictureFrameFile.h).
#pragma once

#include "mail/MailWay.h"
#include "mail/PictureFrameFile.h"

#include <windows.h>

namespace kw {
namespace wv {

class PictureFrameDescription;
class SettingsStore;
struct MailRequest;

// How long resolving, connecting, each send and each receive may take.
constexpr int SubmissionTimeout = 30000;

// True when the server answered "SUCCESS"; otherwise false with the text to show the user. frameClass (the
// instance's class, may be null) goes with the picture frame.
bool sendPictureFrame(const String& workingDirectory, const PictureFrameDescription& instance,
                      const PictureFrameDescription* frameClass, const MailRequest& request, const String& host, int port, String& errorMessage,
                      int timeoutMilliseconds = SubmissionTimeout);

// Picks the way (chooseMailWay with the "submissionServer" setting and the build's host) and mails the picture
// frame. The archive for the mail program is packed in the working directory (the library's folder) and deleted
// once the mail program has returned. errorMessage: why, for Failed and NoMailProgram.
MailOutcome mailPictureFrame(HWND owner, SettingsStore& settings, const String& workingDirectory,
                             const PictureFrameDescription& instance, const PictureFrameDescription* frameClass,
                             const MailRequest& request, String& errorMessage);

} // namespace wv
} // namespace kw
