// Mails a picture frame through the submission server: packs its instance description (enciphered), its face
// picture and its class (when given) into "email.pfa" in the working directory, and posts the archive with the sender and the recipients.
// The same archive goes to the user's own mail program, or into a file the user names.
// Every failure ends with the text the user is shown; the causes of archive failures go to the log.
#pragma once

#include "mail/MailRequest.h"
#include "mail/SubmissionSocket.h"

namespace kw {
namespace wv {

class PictureFrameDescription;

class PictureFrameSubmission {
public:
    static constexpr int MaxSendAttempts = 251;

    // frameClass: the instance's class, whose files go with it; null sends the picture frame alone.
    PictureFrameSubmission(const String& workingDirectory, const PictureFrameDescription& instance,
                           const MailRequest& request, const PictureFrameDescription* frameClass = nullptr);

    // True when the server answered "SUCCESS"; otherwise false with errorMessage set.
    bool send(SubmissionSocket& socket, const String& host, int port, String& errorMessage);

    // Packs the archive alone; false with errorMessage set when it could not be written.
    bool packArchive(String& errorMessage);

    // The archive's path, "email.pfa" in the working directory.
    const String& getArchivePath() const { return _archivePath; }

private:
    bool writeInstance(const String& path);
    bool readArchive(Dar<char>& bytes, String& errorMessage);
    bool post(SubmissionSocket& socket, const String& host, int port, const String& data, String& errorMessage);
    bool sendPiece(SubmissionSocket& socket, const String& piece);
    bool readAnswer(SubmissionSocket& socket, String& errorMessage);
    String inWorkingDirectory(const char* name) const;

    String _workingDirectory;
    const PictureFrameDescription& _instance;
    const MailRequest& _request;
    const PictureFrameDescription* _frameClass;
    String _archivePath;
};

} // namespace wv
} // namespace kw
