/*
 * Carries out the mailing of a picture frame from the choice of the way to the outcome shown to
 * the user. mailPictureFrame reads the user's setting, lets chooseMailWay decide, and then either
 * posts to a server through sendPictureFrame or packs the archive for the user's mail program.
 * Both ways use PictureFrameSubmission for the archive, and errorMessage is passed down so that
 * the step that fails words the error.
 */
#include "mail/SendPictureFrame.h"

#include "description/PictureFrameDescription.h"
#include "foundation/Util.h"
#include "library/Settings.h"
#include "library/SystemServices.h"
#include "mail/MailMessage.h"
#include "mail/MailProgram.h"
#include "mail/PictureFrameSubmission.h"
#include "mail/SubmissionHost.h"
#include "mail/WinsockSocket.h"

namespace kw {
namespace wv {

namespace {

MailOutcome handToMailProgram(HWND owner, const String& workingDirectory, const PictureFrameDescription& instance,
                              const PictureFrameDescription* frameClass, const MailRequest& request,
                              String& errorMessage) {
    PictureFrameSubmission archive(workingDirectory, instance, request, frameClass);
    // Packing comes first because the mail program is given the path of a file that must already
    // exist. Failing here is reported as Failed, not as a missing mail program.
    if (!archive.packArchive(errorMessage)) {
        return MailOutcome::Failed;
    }
    MailMessage message;
    MailMessage::build(request, instance.getComment(), message);
    MailProgramAnswer answer = sendThroughMailProgram(owner, message, archive.getArchivePath(), errorMessage);
    // The archive has to stay until the mail program's call has returned; after that it is removed
    // whatever the answer was.
    Util::deleteFile(Path(archive.getArchivePath().getText()));
    switch (answer) {
    case MailProgramAnswer::Sent:
        return MailOutcome::Handed;
    case MailProgramAnswer::Cancelled:
        return MailOutcome::Cancelled;
    // Unavailable ends here, and errorMessage already holds the reason that sendThroughMailProgram
    // wrote.
    default:
        return MailOutcome::NoMailProgram;
    }
}

} // namespace

bool sendPictureFrame(const String& workingDirectory, const PictureFrameDescription& instance,
                      const PictureFrameDescription* frameClass, const MailRequest& request, const String& host,
                      int port, String& errorMessage, int timeoutMilliseconds) {
    // The timeout belongs to the socket, so the submission itself knows nothing of it and just
    // sees the socket report that a send timed out.
    WinsockSocket socket(timeoutMilliseconds);
    PictureFrameSubmission submission(workingDirectory, instance, request, frameClass);
    return submission.send(socket, host, port, errorMessage);
}

MailOutcome mailPictureFrame(HWND owner, SettingsStore& settings, const String& workingDirectory,
                             const PictureFrameDescription& instance, const PictureFrameDescription* frameClass,
                             const MailRequest& request, String& errorMessage) {
    String setting;
    readSettingText(settings, String(SubmissionServerSetting), setting);
    MailWay way = chooseMailWay(setting, submissionHost(), submissionPort());
    switch (way.kind) {
    // A setting that cannot be read as a server stops the mailing before anything is packed, so
    // the user learns of the mistake instead of having the mail go another way.
    case MailWay::BadSetting:
        Util::printf("%s\n", way.errorMessage.getText());
        errorMessage = way.errorMessage;
        return MailOutcome::Failed;
    case MailWay::Submission:
        Util::printf("Mailing through the submission server %s:%d\n", way.host.getText(), way.port);
        // Archive errors and server errors both become Failed; only errorMessage tells them apart.
        return sendPictureFrame(workingDirectory, instance, frameClass, request, way.host, way.port, errorMessage)
                   ? MailOutcome::Submitted
                   : MailOutcome::Failed;
    default:
        Util::printf("Mailing through the mail program\n");
        return handToMailProgram(owner, workingDirectory, instance, frameClass, request, errorMessage);
    }
}

} // namespace wv
} // namespace kw
