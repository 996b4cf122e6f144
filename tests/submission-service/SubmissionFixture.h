// What the service's tests share: a scratch folder with a store, a folder for the sendmail stand-in's mails and a
// picture frame to mail, the service's settings pointing there, and the program's own submission of the frame.
#pragma once

#include "description/PictureFrameDescription.h"
#include "mail/MailRequest.h"
#include "tests/support/ScratchTest.h"
#include "tools/submission-service/SubmissionService.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kw {
namespace test {

class SubmissionFixture : public ScratchTest {
protected:
    // pictureBytes: the size of the frame's face picture, and so of the archive.
    SubmissionFixture(const char* prefix, size_t pictureBytes) : ScratchTest(prefix), _pictureBytes(pictureBytes) {}

    void SetUp() override;
    void TearDown() override;

    // The program's own submission to the service on port; "" when it succeeded, otherwise the text the user
    // would be shown.
    std::string submit(int port);
    static std::vector<std::filesystem::path> filesIn(const std::string& folder, const std::string& extension);

    wv::ServiceSettings _settings;
    wv::MailRequest _request;
    wv::PictureFrameDescription _instance;

private:
    size_t _pictureBytes;
};

} // namespace test
} // namespace kw
