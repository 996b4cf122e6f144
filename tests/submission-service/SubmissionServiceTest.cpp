#include "description/PictureFrameDescription.h"
#include "mail/Base64.h"
#include "mail/PictureFrameSubmission.h"
#include "mail/SubmissionRequest.h"
#include "mail/URL.h"
#include "tests/submission-service/LoopbackClient.h"
#include "tests/submission-service/RunningServer.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"
#include "tools/submission-service/SubmissionService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kw {
namespace wv {
namespace {

using kw::test::readFile;
using kw::test::writeFile;

// A head as the service's HTTP server hands it over: the request line's three parts and the fields in order.
RequestHead headOf(const std::string& text) {
    RequestHead head;
    size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    size_t first = line.find(' ');
    size_t second = line.find(' ', first + 1);
    head.method = line.substr(0, first);
    head.target = line.substr(first + 1, second - first - 1);
    head.version = line.substr(second + 1);
    for (size_t at = end + 1; at < text.size() && text[at] != '\n'; at = end + 1) {
        end = text.find('\n', at);
        line = text.substr(at, end - at);
        size_t colon = line.find(':');
        head.fields.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    }
    return head;
}

std::vector<std::filesystem::path> filesIn(const std::string& folder, const std::string& extension) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    return files;
}

std::string header(const std::string& mailText, const std::string& name) {
    std::string mail = "\r\n" + mailText;
    size_t at = mail.find("\r\n" + name + ": ");
    if (at == std::string::npos) {
        return "";
    }
    at += name.size() + 4;
    std::string value;
    // Folded lines continue with a blank.
    for (size_t end; (end = mail.find("\r\n", at)) != std::string::npos; at = end + 2) {
        value += mail.substr(at, end - at);
        if (mail[end + 2] != ' ') {
            break;
        }
    }
    return value;
}

std::string attachment(const std::string& mail) {
    size_t start = mail.find("\r\n\r\n", mail.find("Content-Disposition: attachment"));
    size_t end = mail.find("\r\n--", start);
    std::string text;
    for (char c : mail.substr(start + 4, end - start - 4)) {
        if (c != '\r' && c != '\n') {
            text += c;
        }
    }
    String bytes;
    EXPECT_TRUE(Base64::decode(text.data(), static_cast<int>(text.size()), bytes));
    return std::string(bytes.getText(), static_cast<size_t>(bytes.getLength()));
}

class SubmissionServiceTest : public kw::test::ScratchTest {
protected:
    SubmissionServiceTest() : ScratchTest("zt-service") {}

    void SetUp() override {
        ScratchTest::SetUp();
        std::filesystem::create_directories(path("store"));
        std::filesystem::create_directories(path("mails"));
        std::filesystem::create_directories(path("frame"));
        setenv("ZT_SENDMAIL_OUT", path("mails").c_str(), 1);
        _settings.storeFolder = path("store");
        _settings.sendmail = {ZT_SENDMAIL_STAND_IN, "-t", "-i"};
        _settings.from = "service@localhost";
        _request.senderName = "Ann Lee";
        _request.senderEmail = "ann@host.de";
        _request.recipientNames.append("Bob");
        _request.recipientEmails.append("bob@host.de");
        _request.recipientNames.append("Carl \"C\" Jung");
        _request.recipientEmails.append("carl@host.com");
        _instance.setClassName("Jiglet");
        _instance.setName("Sunny");
        _instance.appendMaterialTexture("face", "tex0001");
        std::string picture;
        for (int i = 0; i < 50000; ++i) {
            picture.push_back(static_cast<char>(i * 13 + (i >> 9)));
        }
        writeFile(path("frame/tex0001"), picture);
    }

    // The product's submission against the service, over loopback.
    bool submit(String& error) {
        kw::test::RunningServer server(_settings);
        kw::test::TcpSocket socket;
        PictureFrameSubmission submission(path("frame").c_str(), _instance, _request);
        bool sent = submission.send(socket, "127.0.0.1", server.getPort(), error);
        server.stop();
        _logLine = server.lastLogLine();
        return sent;
    }

    // The answer line to a request as the product builds it around the given body.
    std::string answer(const std::string& body) {
        String pieces[SubmissionRequest::PieceCount];
        SubmissionRequest::buildPieces("127.0.0.1", String(body.c_str()), pieces);
        std::string head;
        for (int i = 0; i < 4; ++i) {
            head += pieces[i].getText();
        }
        std::string logLine;
        return SubmissionService(_settings).answer(headOf(head), body, logLine).line;
    }

    std::string body(const std::string& archive) {
        String data;
        Base64::encode(archive.data(), static_cast<int>(archive.size()), data);
        String text;
        SubmissionRequest::buildBody(_request, data, text);
        return text.getText();
    }

    ServiceSettings _settings;
    MailRequest _request;
    PictureFrameDescription _instance;
    std::string _logLine;
};

TEST_F(SubmissionServiceTest, StoresAndMailsWhatTheProgramSends) {
    String error;
    ASSERT_TRUE(submit(error)) << error.getText() << " / " << _logLine;
    std::string sent = readFile(path("frame/email.pfa"));
    ASSERT_GT(sent.size(), 50000u);

    auto stored = filesIn(path("store"), ".pfa");
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(sent, readFile(stored[0].string()));

    auto mails = filesIn(path("mails"), ".eml");
    ASSERT_EQ(1u, mails.size());
    std::string mail = readFile(mails[0].string());
    EXPECT_EQ("\"Bob\" <bob@host.de>, \"Carl \\\"C\\\" Jung\" <carl@host.com>", header(mail, "To"));
    EXPECT_EQ("\"Ann Lee\" <ann@host.de>", header(mail, "Reply-To"));
    EXPECT_EQ("\"Ann Lee via Zintaro\" <service@localhost>", header(mail, "From"));
    EXPECT_EQ("Ann Lee sends you a picture frame", header(mail, "Subject"));
    EXPECT_NE(std::string::npos, mail.find("Ann Lee (ann@host.de) sends you a picture frame"));
    EXPECT_NE(std::string::npos, mail.find("filename=\"pictureFrame.pfa\""));
    EXPECT_EQ(sent, attachment(mail));
    mails[0].replace_extension(".args");
    EXPECT_EQ("-t\n-i\n", readFile(mails[0].string()));
}

TEST_F(SubmissionServiceTest, NamesThatCannotBePairedAndForeignLettersStillMakeAMail) {
    _request.senderName = "Zo\xeb";
    _request.recipientNames[0] = "Lee, Bob"; // three names for two addresses once joined
    String error;
    ASSERT_TRUE(submit(error)) << error.getText() << " / " << _logLine;
    auto mails = filesIn(path("mails"), ".eml");
    ASSERT_EQ(1u, mails.size());
    std::string mail = readFile(mails[0].string());
    EXPECT_EQ("<bob@host.de>, <carl@host.com>", header(mail, "To"));
    EXPECT_EQ("=?windows-1252?B?Wm/r?= <ann@host.de>", header(mail, "Reply-To"));
    EXPECT_NE(std::string::npos, mail.find("(for Lee, Bob,Carl \"C\" Jung)"));
}

TEST_F(SubmissionServiceTest, RefusesBadRequestsWithAReason) {
    String error;
    ASSERT_TRUE(submit(error));
    std::string archive = readFile(path("frame/email.pfa"));
    std::string good = body(archive);
    std::string noInstance = archive;
    noInstance.replace(12, 8, "instanc_"); // the first entry's name, whichever entry it is
    std::string badName = "senderName=Ann%0D%0ABcc%3A+x%40y.de&senderEmail=ann%40host.de&recipientName=Bob"
                          "&recipientEmail=bob%40host.de&data=" + good.substr(good.find("&data=") + 6);
    _settings.maxArchive = archive.size() - 1;
    std::string tooLarge = answer(good);
    _settings.maxArchive = 4 << 20;
    const struct {
        std::string what, reply, reason;
    } cases[] = {
        {"too large", tooLarge, "archive too large"},
        {"missing field", answer("senderName=Ann&senderEmail=ann%40host.de"), "missing field recipientName"},
        {"unknown field", answer(good + "&bcc=x"), "unexpected field bcc"},
        {"twice", answer(good + "&senderName=Eve"), "field senderName given twice"},
        {"header injection", answer(badName), "invalid sender name"},
        {"sender address", answer("senderName=Ann&senderEmail=ann&recipientName=B&recipientEmail=b%40h.de&data=TQ%3D%3D"),
         "invalid sender address"},
        {"recipient address",
         answer("senderName=Ann&senderEmail=a%40h.de&recipientName=B&recipientEmail=b%40h.de%2Cc&data=TQ%3D%3D"),
         "invalid recipient address"},
        {"not base64", answer("senderName=Ann&senderEmail=a%40h.de&recipientName=B&recipientEmail=b%40h.de&data=T%3DQ"),
         "archive is not base64"},
        {"not an archive", answer(body("just text")), "not a picture frame archive"},
        {"no instance", answer(body(noInstance)), "not a picture frame archive"},
        {"bad escape", answer(good + "%2"), "malformed form field"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ("FAILURE: " + c.reason + "\n", c.reply) << c.what;
    }
    std::string logLine;
    SubmissionService service(_settings);
    const struct {
        std::string head, body, reason;
    } heads[] = {
        {"GET /submitPictureFrame.php HTTP/1.1\n\n", "", "unknown request"},
        {"POST /other.php HTTP/1.1\n\n", "", "unknown request"},
        {"POST /submitPictureFrame.php HTTP/1.1\nContent-type: text/plain\nContent-length: 0\n\n", "", "not a form"},
        {"POST /submitPictureFrame.php HTTP/1.1\nContent-type: application/x-www-form-urlencoded\n\n", "",
         "missing content length"},
        {"POST /submitPictureFrame.php HTTP/1.1\nContent-type: application/x-www-form-urlencoded\n"
         "Content-length: 99999999999\n\n",
         "", "archive too large"},
        {"POST /submitPictureFrame.php HTTP/1.1\nContent-type: application/x-www-form-urlencoded\n"
         "Content-length: 10\n\n",
         "short", "body does not match its content length"},
    };
    for (const auto& c : heads) {
        std::string reply = service.answer(headOf(c.head), c.body, logLine).line;
        EXPECT_EQ("FAILURE: " + c.reason + "\n", reply) << c.head;
        EXPECT_EQ("refused: " + c.reason, logLine);
    }
    // Only the one good submission was kept and mailed.
    EXPECT_EQ(1u, filesIn(path("store"), ".pfa").size());
    EXPECT_EQ(1u, filesIn(path("mails"), ".eml").size());
}

TEST_F(SubmissionServiceTest, AMailThatCannotBeHandedOnIsReportedAndTheArchiveKept) {
    _settings.sendmail = {"false"};
    String error;
    EXPECT_FALSE(submit(error));
    EXPECT_STREQ(" could not mail the picture frame\n", error.getText());
    EXPECT_EQ(1u, filesIn(path("store"), ".pfa").size());
    EXPECT_NE(std::string::npos, _logLine.find("not mailed: false failed")) << _logLine;
}

} // namespace
} // namespace wv
} // namespace kw
