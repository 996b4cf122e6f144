/*
 * Writes a picture frame to a path the user chose by letting PictureFrameSubmission pack its
 * archive and copying that to the path. Nothing is mailed, so the submission gets an empty
 * request. A failure to pack returns the packer's own message, while a failed copy is put into
 * words here.
 */
#include "mail/PictureFrameFile.h"

#include "foundation/Util.h"
#include "library/FileServices.h"
#include "mail/MailRequest.h"
#include "mail/PictureFrameSubmission.h"

#include <filesystem>

namespace kw {
namespace wv {

namespace {

// Why the file could not be written, in the words the user is told after "Couldn't write <path>: ".
String whyNotWritten(FileFault fault, const String& path) {
    const std::filesystem::path file(path.getText());
    String reason;
    // The source of the copy was packed just before, so a missing path is taken to mean the folder
    // of the target.
    if (fault == FileFault::Missing) {
        reason.format("there is no folder \"%s\"", file.parent_path().string().c_str());
    } else {
        reason = faultText(fault, String(file.filename().string().c_str()));
    }
    return reason;
}

} // namespace

bool savePictureFrame(const String& workingDirectory, const PictureFrameDescription& instance,
                      const PictureFrameDescription* frameClass, const String& path, String& errorMessage) {
    // The submission keeps a reference to the request, so this object is declared before it and
    // outlives it.
    MailRequest nobody;
    PictureFrameSubmission archive(workingDirectory, instance, nobody, frameClass);
    if (!archive.packArchive(errorMessage)) {
        return false;
    }
    FileServices files;
    const FileResult copied = FileServices::isProtected(path)
                                  ? FileResult(FileFault::ReadOnly)
                                  : files.retrying([&] { return files.copyFile(archive.getArchivePath(), path); });
    // The packed archive is removed before the result is looked at, so it goes whether the copy
    // succeeded or failed.
    Util::deleteFile(Path(archive.getArchivePath().getText()));
    if (!copied) {
        const String reason = whyNotWritten(copied.fault, path);
        Util::printf("Couldn't copy %s to %s: %s\n", archive.getArchivePath().getText(), path.getText(),
                     reason.getText());
        errorMessage.format("Couldn't write %s: %s.", path.getText(), reason.getText());
        return false;
    }
    return true;
}

} // namespace wv
} // namespace kw
