// zt_submission_client: the program's own submission from the command line, for the mail server test and the load
// harness. It makes a picture frame (a small instance and a face picture) in FOLDER and mails it through
// PictureFrameSubmission, as the program does; the packed archive stays in FOLDER/email.pfa. With --write-request
// it only writes the request's bytes to a file instead of sending them.
#include "description/PictureFrameDescription.h"
#include "mail/PictureFrameSubmission.h"
#include "tests/submission-service/LoopbackClient.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace kw;
using namespace kw::wv;

namespace {

const char Usage[] =
    "usage: zt_submission_client --folder FOLDER --sender NAME ADDRESS --recipient NAME ADDRESS [--recipient ...]\n"
    "         [--port PORT] [--picture-bytes N] [--write-request FILE]\n";

} // namespace

int main(int argc, char** argv) {
    std::string folder;
    std::string requestFile;
    int port = 80;
    size_t pictureBytes = 12000;
    MailRequest request;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        int values = option == "--sender" || option == "--recipient" ? 2 : 1;
        if (i + values >= argc) {
            std::fputs(Usage, stderr);
            return 2;
        }
        if (option == "--folder") {
            folder = argv[i + 1];
        } else if (option == "--port") {
            port = std::atoi(argv[i + 1]);
        } else if (option == "--picture-bytes") {
            pictureBytes = std::strtoul(argv[i + 1], nullptr, 10);
        } else if (option == "--write-request") {
            requestFile = argv[i + 1];
        } else if (option == "--sender") {
            request.senderName = argv[i + 1];
            request.senderEmail = argv[i + 2];
        } else if (option == "--recipient") {
            request.recipientNames.append(argv[i + 1]);
            request.recipientEmails.append(argv[i + 2]);
        } else {
            std::fputs(Usage, stderr);
            return 2;
        }
        i += values;
    }
    if (folder.empty() || request.recipientEmails.getCount() == 0) {
        std::fputs(Usage, stderr);
        return 2;
    }
    PictureFrameDescription instance;
    instance.setClassName("Jiglet");
    instance.setName("Mailed");
    instance.appendMaterialTexture("face", "face0001");
    std::string picture;
    for (size_t i = 0; i < pictureBytes; ++i) {
        picture.push_back(static_cast<char>(i * 31 + (i >> 7)));
    }
    std::ofstream(folder + "/face0001", std::ios::binary) << picture;

    PictureFrameSubmission submission(folder.c_str(), instance, request);
    String error;
    if (!requestFile.empty()) {
        kw::test::RecordingSocket socket;
        submission.send(socket, "127.0.0.1", port, error);
        std::ofstream(requestFile, std::ios::binary) << socket.getSent();
        return socket.getSent().empty() ? 1 : 0;
    }
    kw::test::TcpSocket socket;
    if (!submission.send(socket, "127.0.0.1", port, error)) {
        std::printf("FAILURE:%s\n", error.getText());
        return 1;
    }
    std::printf("SUCCESS\n");
    return 0;
}
