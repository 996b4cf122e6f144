/*
 * Turns the way an installation ended into a reason code, and that into the text the user reads.
 * writeFailure and savedOutcome reduce file faults and failed saves to an InstallReason;
 * installMessage words the reason and fills in the outcome's detail and why. What those two must
 * hold depends on the reason, so code that builds an outcome has to fill them to match.
 */
#include "library/InstallOutcome.h"

#include "library/LibraryCommit.h"

namespace kw::wv {

// Only a full disk keeps a reason of its own; each other fault, even a file in use, becomes
// LibraryNotWritable. savedOutcome is narrower and gives NotSaved for a file in use.
InstallReason writeFailure(FileFault fault) {
    return fault == FileFault::DiskFull ? InstallReason::DiskFull : InstallReason::LibraryNotWritable;
}

InstallOutcome savedOutcome(const SaveResult& saved) {
    InstallReason reason = InstallReason::NotSaved;
    // The fault counts only when there is no refusal text: DiskFull with a refusal stays NotSaved,
    // without one it becomes DiskFull.
    if (saved.refusal.getLength() == 0 && saved.fault == FileFault::DiskFull) {
        reason = InstallReason::DiskFull;
    } else if (saved.refusal.getLength() == 0 &&
               (saved.fault == FileFault::ReadOnly || saved.fault == FileFault::Denied)) {
        reason = InstallReason::LibraryNotWritable;
    }
    return InstallOutcome::failed(reason, saved.file, saveFailureText(saved));
}

String installMessage(const InstallOutcome& outcome, const String& libraryFolder) {
    if (outcome.result == InstallResult::Installed) {
        return String("Zintaro picture frame was successfully installed");
    }
    // The name of the archive for some reasons, of a picture frame class for others.
    const char* file = outcome.detail.getText();
    String reason;
    switch (outcome.reason) {
    case InstallReason::Unreadable:
        reason.format("The file \"%s\" cannot be read.", file);
        break;
    case InstallReason::NotAnArchive:
        reason.format("\"%s\" is no Zintaro picture frame archive.", file);
        break;
    case InstallReason::CutShort:
        reason.format("The archive \"%s\" is cut short: it did not arrive whole. Ask the sender to send it again.",
                      file);
        break;
    case InstallReason::NoPictureFrame:
        reason.format("The archive \"%s\" holds no picture frame that can be read.", file);
        break;
    case InstallReason::ClassMissing:
        reason.format("Its picture frame class \"%s\" is not installed.", file);
        break;
    case InstallReason::ClassNotInstalled:
        reason.format("Its picture frame class \"%s\" came with it but cannot be installed: %s.", file,
                      outcome.why.getText());
        break;
    case InstallReason::DiskFull:
    case InstallReason::LibraryNotWritable:
    case InstallReason::NotSaved:
        // A why text wins over the reason code; the fixed sentences below appear only when it is
        // empty.
        if (outcome.why.getLength() > 0) {
            // The archive was fine; the library with it could not be saved, and the save says what and why.
            reason.format("Your picture frames could not be saved with it: %s.", outcome.why.getText());
        } else if (outcome.reason == InstallReason::DiskFull) {
            reason.format("The disk is full: there is no room for it in the library \"%s\".",
                          libraryFolder.getText());
        } else {
            reason.format("The library \"%s\" cannot be written.", libraryFolder.getText());
        }
        break;
    case InstallReason::LibraryNotRead:
        // Taken over as it stands, so here why must be a complete sentence, while the cases above
        // set it into one and add the full stop.
        reason = outcome.why;
        break;
    case InstallReason::LibraryFull:
        reason.setText("The library has no free name for another picture frame or picture.");
        break;
    case InstallReason::None:
        // The reason stays empty, so the message is its first line alone, without a line break.
        break;
    }
    String text("Zintaro picture frame was not installed");
    if (reason.getLength() > 0) {
        text.append('\n');
        text.append(reason);
    }
    return text;
}

String missingClassText(const String& className) {
    String text;
    // The text names the class in two places, so the name is passed twice; the arguments must
    // match the %s marks in number and order.
    text.format("You don't have the picture frame \"%s\" that this picture frame is made from, and it did not come "
                "with it.\nThe sender can send it again from a current Zintaro, which sends the picture frame "
                "\"%s\" along.\n\nWould you like to read about receiving picture frames?",
                className.getText(), className.getText());
    return text;
}

} // namespace kw::wv
