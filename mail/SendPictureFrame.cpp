#include "mail/SendPictureFrame.h"

#include "mail/PictureFrameSubmission.h"
#include "mail/SubmissionHost.h"
#include "mail/WinsockSocket.h"

namespace kw {
namespace wv {

bool sendPictureFrame(const String& workingDirectory, const PictureFrameDescription& instance, String& errorMessage,
                      int timeoutMilliseconds) {
    WinsockSocket socket(timeoutMilliseconds);
    PictureFrameSubmission submission(workingDirectory, instance, MailRequest::get());
    return submission.send(socket, submissionHost(), submissionPort(), errorMessage);
}

} // namespace wv
} // namespace kw
