#include "tests/submission-service/SubmissionFixture.h"

#include "mail/PictureFrameSubmission.h"
#include "tests/submission-service/LoopbackClient.h"
#include "tests/support/TestFile.h"

#include <cstdlib>

namespace kw {
namespace test {

void SubmissionFixture::SetUp() {
    ScratchTest::SetUp();
    for (const char* folder : {"store", "mails", "frame"}) {
        std::filesystem::create_directories(path(folder));
    }
    setenv("ZT_SENDMAIL_OUT", path("mails").c_str(), 1);
    // The mail program inherits this process's environment, so a value left over from outside
    // would make it hang in a test that expects a mail.
    unsetenv("ZT_SENDMAIL_HANG");
    _settings.storeFolder = path("store");
    _settings.sendmail = {ZT_SENDMAIL_STAND_IN, "-t", "-i"};
    _settings.from = "service@localhost";
    _request.senderName = "Ann Lee";
    _request.senderEmail = "ann@host.de";
    _request.recipientNames.append("Bob");
    _request.recipientEmails.append("bob@host.de");
    _instance.setClassName("Jiglet");
    _instance.setName("Sunny");
    _instance.appendMaterialTexture("face", "tex0001");
    std::string picture;
    for (size_t i = 0; i < _pictureBytes; ++i) {
        picture.push_back(static_cast<char>(i * 13 + (i >> 9)));
    }
    writeFile(path("frame/tex0001"), picture);
}

void SubmissionFixture::TearDown() {
    unsetenv("ZT_SENDMAIL_HANG");
    ScratchTest::TearDown();
}

std::string SubmissionFixture::submit(int port) {
    TcpSocket socket;
    wv::PictureFrameSubmission submission(path("frame").c_str(), _instance, _request);
    String error;
    return submission.send(socket, "127.0.0.1", port, error) ? "" : error.getText();
}

std::vector<std::filesystem::path> SubmissionFixture::filesIn(const std::string& folder, const std::string& extension) {
    std::vector<std::filesystem::path> files;
    // The order is whatever the file system gives, and a folder that does not exist throws.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    return files;
}

} // namespace test
} // namespace kw
