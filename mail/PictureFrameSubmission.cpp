/*
 * Packs a picture frame into an archive and posts it to a submission server over a socket the
 * caller supplies. send runs the stages in order: pack the archive, read it back into memory,
 * encode it as Base64, post it and read the server's answer; the first stage that fails sets the
 * error text and ends the run. packArchive can also be called alone, for callers that need just
 * the file. The archive has one fixed path per working directory, so two submissions must not use
 * the same directory at once.
 */
#include "mail/PictureFrameSubmission.h"

#include "archive/ArchiveBuilder.h"
#include "archive/EncipheredFile.h"
#include "description/PictureFrameDescription.h"
#include "foundation/Util.h"
#include "library/TravellingClass.h"
#include "mail/Base64.h"
#include "mail/SubmissionAnswer.h"
#include "mail/SubmissionRequest.h"

#include <cstdio>
#include <filesystem>

namespace kw {
namespace wv {

namespace {

const char DiskWriteError[] = "Couldn't write archive to local disk";

// Closes what a failed or finished post opened, and says so through the result.
bool endPost(SubmissionSocket& socket, bool result) {
    // The socket is closed before cleanUp, which undoes startUp.
    socket.closeSocket();
    socket.cleanUp();
    return result;
}

} // namespace

// The instance, the request and the class are held by reference or pointer and must outlive this
// object. _archivePath is computed from _workingDirectory, so that member has to stay declared
// before it.
PictureFrameSubmission::PictureFrameSubmission(const String& workingDirectory, const PictureFrameDescription& instance,
                                               const MailRequest& request, const PictureFrameDescription* frameClass)
    : _workingDirectory(workingDirectory), _instance(instance), _request(request), _frameClass(frameClass),
      _archivePath(inWorkingDirectory("email.pfa")) {}

String PictureFrameSubmission::inWorkingDirectory(const char* name) const {
    return String((std::filesystem::path(_workingDirectory.getText()) / name).string().c_str());
}

bool PictureFrameSubmission::send(SubmissionSocket& socket, const String& host, int port, String& errorMessage) {
    if (!packArchive(errorMessage)) {
        return false;
    }
    Dar<char> bytes;
    bytes.setRaw(true);
    if (!readArchive(bytes, errorMessage)) {
        return false;
    }
    String data;
    Base64::encode(bytes.getData(), bytes.getCount(), data);
    return post(socket, host, port, data, errorMessage);
}

bool PictureFrameSubmission::writeInstance(const String& path) {
    return EncipheredFile::create(path.getText(), [this](std::ostream& out) { _instance.write(out); });
}

bool PictureFrameSubmission::packArchive(String& errorMessage) {
    ArchiveBuilder builder(_archivePath.getText());
    Util::printf("__workingDirectory = \"%s\"\n", _workingDirectory.getText());
    String instancePath = inWorkingDirectory("instance");
    // Removes what an earlier run may have left under this name before the new instance is
    // written.
    Util::deleteFile(Path(instancePath.getText()));
    if (!writeInstance(instancePath)) {
        Util::printf("Couldn't write instance\n");
        errorMessage = DiskWriteError;
        return false;
    }
    bool added = builder.addFile("instance", instancePath.getText());
    // The temporary file is deleted whether or not it was added, and before builder.write runs, so
    // this order relies on addFile having taken the contents by the time it returns.
    Util::deleteFile(Path(instancePath.getText()));
    if (!added) {
        Util::printf("Couldn't add instance to archive\n");
        errorMessage = DiskWriteError;
        return false;
    }
    // A face material without a picture bound names no file: the archive then goes without a texture, as for
    // a class that has no face.
    String texture;
    if (_instance.getMaterialTexture(FaceMaterial, texture) && texture.getLength() > 0) {
        Util::printf("textureName = \"%s\"\n", texture.getText());
        // The texture name is resolved against the working directory. A texture that is named but
        // cannot be added fails the whole archive, unlike a picture frame that names none.
        if (!builder.addFile("texture", inWorkingDirectory(texture.getText()).getText())) {
            Util::printf("Couldn't add texture to archive\n");
            errorMessage = DiskWriteError;
            return false;
        }
    }
    // Without its class the picture frame still goes: a friend who has the class installs it as before.
    if (_frameClass != nullptr) {
        addClassEntries(builder, *_frameClass, _workingDirectory);
    }
    if (!builder.write()) {
        errorMessage = DiskWriteError;
        return false;
    }
    return true;
}

// The whole archive is sent, however large: a cut one would be reported as mailed and arrive broken.
bool PictureFrameSubmission::readArchive(Dar<char>& bytes, String& errorMessage) {
    std::FILE* file = std::fopen(_archivePath.getText(), "rb");
    if (file == nullptr) {
        errorMessage = "Couldn't open archive on local disk";
        return false;
    }
    char block[32768];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        // The old count is the offset for the new block and must be taken before extend raises it.
        // getData is asked again after extend, as growing may move the storage. An archive of
        // 70000 bytes arrives as blocks of 32768, 32768 and 4464, placed at 0, 32768 and 65536.
        int at = bytes.getCount();
        bytes.extend(static_cast<int>(got));
        Util::memcpy(bytes.getData() + at, block, static_cast<int>(got));
    }
    std::fclose(file);
    // An archive with no bytes is an error here, so an empty one is not posted.
    if (bytes.getCount() == 0) {
        errorMessage = "Couldn't read archive from local disk";
        return false;
    }
    return true;
}

// Each early return undoes just what has been opened so far: nothing when startUp fails, cleanUp
// alone when there is no socket, and both steps through endPost from then on.
bool PictureFrameSubmission::post(SubmissionSocket& socket, const String& host, int port, const String& data,
                                  String& errorMessage) {
    if (!socket.startUp()) {
        errorMessage = "Could not start winsock";
        return false;
    }
    if (!socket.createSocket()) {
        errorMessage = "Could not create socket";
        socket.cleanUp();
        return false;
    }
    if (!socket.resolve(host)) {
        errorMessage.format("Couldn't get %s IP address", host.getText());
        return endPost(socket, false);
    }
    if (!socket.connect(port)) {
        errorMessage.format("Couldn't connect to %s", host.getText());
        return endPost(socket, false);
    }
    // The two lists are parallel, so unequal counts would leave a name without an address or the
    // reverse; this is checked before the body is built from them.
    if (_request.recipientNames.getCount() != _request.recipientEmails.getCount()) {
        errorMessage.format("Recipient address is invalid (%d,%d)", _request.recipientEmails.getCount(),
                            _request.recipientNames.getCount());
        return endPost(socket, false);
    }
    String body;
    SubmissionRequest::buildBody(_request, data, body);
    String pieces[SubmissionRequest::PieceCount];
    SubmissionRequest::buildPieces(host, body, pieces);
    // The pieces together form one request, so they go out in order and the first that cannot be
    // sent ends the post.
    for (const String& piece : pieces) {
        if (!sendPiece(socket, piece)) {
            errorMessage = "Couldn't write data to socket";
            return endPost(socket, false);
        }
    }
    return endPost(socket, readAnswer(socket, errorMessage));
}

// A send that fails is tried again, up to the attempt limit; one that times out ends at once, as the peer takes
// nothing more.
bool PictureFrameSubmission::sendPiece(SubmissionSocket& socket, const String& piece) {
    int sent = 0;
    for (int attempt = 0; sent < piece.getLength(); ++attempt) {
        if (attempt == MaxSendAttempts) {
            return false;
        }
        // Continues after what the socket has already taken: if a piece of 1000 bytes goes out as
        // 600 and then 400, the second call starts at offset 600. Calls that send only part count
        // as attempts too, so one piece gets at most MaxSendAttempts calls. An empty piece
        // succeeds without any call.
        int n = socket.send(piece.getText() + sent, piece.getLength() - sent);
        if (n == SubmissionSocket::TimedOut) {
            return false;
        }
        // Zero or an error other than a timeout leaves the offset alone, and the next round sends
        // the same bytes again.
        if (n > 0) {
            sent += n;
        }
    }
    return true;
}

bool PictureFrameSubmission::readAnswer(SubmissionSocket& socket, String& errorMessage) {
    SubmissionAnswer answer;
    char buffer[1024];
    // The answer may arrive in several parts, so the parser object keeps its state between the
    // calls of take, and reading goes on until it has decided.
    while (answer.getState() == SubmissionAnswer::Reading) {
        int n = socket.receive(buffer, sizeof buffer);
        // A receive that brings no bytes ends the loop with the state still at Reading, which the
        // switch below reports as an unreadable reply.
        if (n <= 0) {
            break;
        }
        int used;
        answer.take(buffer, n, used);
    }
    switch (answer.getState()) {
    case SubmissionAnswer::Succeeded:
        return true;
    case SubmissionAnswer::Failed:
        errorMessage = answer.getReason();
        return false;
    default:
        errorMessage = "Couldn't read reply from server";
        return false;
    }
}

} // namespace wv
} // namespace kw
