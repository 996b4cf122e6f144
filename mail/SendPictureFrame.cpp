#include "mail/SendPictureFrame.h"

#include "mail/PictureFrameSubmission.h"
#include "mail/SubmissionHost.h"
#include "mail/WinsockSocket.h"

namespace kw {
namespace wv {

bool sendPictureFrame(const String& workingDirectory, const PictureFrameDescription& instance,
                      const MailRequest& request, String& errorMessage, int timeoutMilliseconds) {
    WinsockSocket socket(timeoutMilliseconds);
    PictureFrameSubmission submission(workingDirectory, instance, request);
    return submission.send(socket, submissionHost(), submissionPort(), errorMessage);
}

} // namespace wv
} // namespace kw
