// The configuration tool's mail command: the current picture frame mailed, or saved as a file to attach by hand
// when there is no mail program.
#include "config_tool/ConfigurationTool.h"

#include "library/Library.h"
#include "description/PictureFrameDescription.h"
#include "mail/MailMessage.h"

namespace kw::wv {

void ConfigurationTool::email() {
    if (!_library.currentInstance || !_view.runEmailDialog()) {
        return;
    }
    String errorMessage;
    switch (_view.mailPictureFrame(errorMessage)) {
    case MailOutcome::Submitted:
        _view.showInformation(String("Picture Frame was successfully mailed"), String("Success!"));
        break;
    case MailOutcome::Failed:
        _view.showError(errorMessage, String("Couldn't send picture frame!"));
        break;
    case MailOutcome::NoMailProgram:
        offerToSave(errorMessage);
        break;
    case MailOutcome::Handed:
    case MailOutcome::Cancelled:
        // The user has just sent or closed the message in their own mail program: nothing more to say.
        break;
    }
}

// Without a mail program the user can still attach the picture frame by hand.
void ConfigurationTool::offerToSave(const String& reason) {
    String question;
    question.format("%s\n\nSave the picture frame as a file instead, to attach it to a message yourself?",
                    reason.getText());
    if (!_view.askYesNo(question, String("Couldn't send picture frame!"))) {
        return;
    }
    String fileName;
    MailMessage::attachmentFileName(_library.currentInstance->getComment(), fileName);
    String path;
    if (!_view.choosePictureFrameFile(fileName, path)) {
        return;
    }
    String errorMessage;
    if (!_view.savePictureFrame(path, errorMessage)) {
        _view.showError(errorMessage, String("Couldn't save picture frame!"));
        return;
    }
    String saved;
    saved.format("The picture frame is saved as %s.\n\nAttach the file to a message. Once Zintaro is installed, "
                 "a double click on the file installs the picture frame.",
                 path.getText());
    _view.showInformation(saved, String("Picture frame saved"));
}

} // namespace kw::wv
