/*
 * Runs PictureFrameSubmission against a scripted socket and checks the request bytes, the archive
 * left on disk, the log and the error messages. The fixture writes a face picture and fills in an
 * instance and a mail request; submit() builds a submission from them as they stand, so a test
 * changes them beforehand. ScriptedSocket collects the bytes it accepts and then plays back an
 * answer. sentArchive() undoes the URL and Base64 coding of the data field, which lets the archive
 * that was sent be compared with the one in the folder.
 */
#include "archive/ArchiveReader.h"
#include "description/PictureFrameDescription.h"
#include "foundation/Util.h"
#include "mail/Base64.h"
#include "mail/PictureFrameSubmission.h"
#include "mail/SubmissionAnswer.h"
#include "mail/URL.h"
#include "tests/mail/MailedFrame.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kw {
namespace wv {
namespace {

using kw::test::readFile;
using kw::test::writeFile;

// Stands in for the network: records what was sent and plays a scripted peer.
class ScriptedSocket : public SubmissionSocket {
public:
    // The first four are the calls that can be made to return false through failAt; None lets them
    // all succeed. Failures while sending or receiving are scripted through sendResults and
    // answerFails instead.
    enum Step { StartUp, Create, Resolve, Connect, None };
    Step failAt = None;
    std::vector<int> sendResults; // played first, before sends go through whole
    std::string answer;
    bool answerFails = false; // the receive after the answer reports an error instead of a close
    std::string sent;
    std::string host;
    int port = 0;
    int sendCalls = 0;
    bool closed = false;
    bool cleaned = false;

    bool startUp() override { return failAt != StartUp; }
    bool createSocket() override { return failAt != Create; }
    bool resolve(const String& name) override {
        host = name.getText();
        return failAt != Resolve;
    }
    bool connect(int to) override {
        port = to;
        return failAt != Connect;
    }
    // Call number n returns entry n of sendResults, cut to the count offered: an entry of 1000
    // accepts 300 bytes of a 300-byte piece. Negative entries pass through unchanged and record no
    // bytes, but they still use up their place in the script. Once the entries run out, each send
    // takes everything.
    int send(const char* bytes, int count) override {
        int result = count;
        if (static_cast<size_t>(sendCalls) < sendResults.size()) {
            result = std::min(count, sendResults[static_cast<size_t>(sendCalls)]);
        }
        ++sendCalls;
        if (result > 0) {
            sent.append(bytes, static_cast<size_t>(result));
        }
        return result;
    }
    // Hands out at most three bytes a call, so "SUCCESS" needs at least three reads. When the
    // answer is used up, 0 stands for a peer that closed and -1 for a receive error.
    int receive(char* buffer, int size) override {
        if (_at == answer.size()) {
            return answerFails ? -1 : 0;
        }
        // Small reads, so that lines cross them.
        int n = std::min<int>({size, 3, static_cast<int>(answer.size() - _at)});
        answer.copy(buffer, static_cast<size_t>(n), _at);
        _at += static_cast<size_t>(n);
        return n;
    }
    void closeSocket() override { closed = true; }
    void cleanUp() override { cleaned = true; }

private:
    size_t _at = 0;
};

const char* const SuccessAnswer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nSUCCESS\r\n";

// The picture lies directly in the scratch folder, which also serves as the working folder where
// the submission leaves email.pfa.
class PictureFrameSubmissionTest : public kw::test::ScratchTest {
protected:
    PictureFrameSubmissionTest() : ScratchTest("zt-mail") {}

    void SetUp() override {
        ScratchTest::SetUp();
        _instance.setClassName("Jiglet");
        _instance.setName("Sunny");
        _instance.setComment("for \"you\"");
        _instance.addMaterialColor("body", Color{255, 127, 0, 255});
        _instance.appendMaterialTexture("face", "tex0007");
        _request.senderName = "Ann Lee";
        _request.senderEmail = "ann@host.de";
        _request.recipientNames.append("Bob");
        _request.recipientEmails.append("bob@host.de");
        // The length is given because a zero byte would otherwise end the string: 2 marker bytes,
        // 15 of text and 3 at the end make 20.
        _picture = std::string("\xff\xd8 picture bytes \x00\x01\x02", 20);
        writeFile(path("tex0007"), _picture);
    }

    // A new submission for each call, while the socket belongs to the test, which can look at what
    // it recorded afterwards.
    bool submit(ScriptedSocket& socket, String& error) {
        PictureFrameSubmission submission(folder(), _instance, _request);
        return submission.send(socket, "mail.host.example", 8080, error);
    }

    // The scratch folder without a trailing separator: path("x") ends in a separator and "x", and
    // those two characters are cut off.
    String folder() const {
        std::string p = path("x");
        return String(p.substr(0, p.size() - 2).c_str());
    }

    // The archive bytes the body's data field carries.
    static std::string sentArchive(const std::string& request) {
        // The data field is the last one in the body, so everything after the six characters of
        // "&data=" is its value.
        size_t at = request.find("&data=");
        EXPECT_NE(std::string::npos, at);
        String base64;
        EXPECT_TRUE(URL::decode(String(request.substr(at + 6).c_str()), base64));
        String bytes;
        EXPECT_TRUE(Base64::decode(base64.getText(), base64.getLength(), bytes));
        // Copied with its length, since archive bytes may include zeros.
        return std::string(bytes.getText(), static_cast<size_t>(bytes.getLength()));
    }

    PictureFrameDescription _instance;
    MailRequest _request;
    std::string _picture;
};

TEST_F(PictureFrameSubmissionTest, PostsTheArchiveOfTheEncipheredInstanceAndItsFacePicture) {
    ScriptedSocket socket;
    socket.answer = SuccessAnswer;
    String error;
    ASSERT_TRUE(submit(socket, error)) << error.getText();
    EXPECT_EQ("mail.host.example", socket.host);
    EXPECT_EQ(8080, socket.port);
    EXPECT_TRUE(socket.closed && socket.cleaned);
    // Position 0 means the request begins with these lines, with nothing sent ahead of them.
    EXPECT_EQ(0u, socket.sent.find("POST /submitPictureFrame.php HTTP/1.1\nHost: mail.host.example\n"));
    // The two line feeds end the headers, so this also fixes senderName as the first field of the
    // body.
    EXPECT_NE(std::string::npos, socket.sent.find("\n\nsenderName=Ann+Lee&senderEmail=ann%40host.de"
                                                  "&recipientName=Bob&recipientEmail=bob%40host.de&data="));

    std::string archive = sentArchive(socket.sent);
    // The archive stays in the folder after the submission and must equal the bytes that were
    // sent.
    EXPECT_EQ(readFile(path("email.pfa")), archive);
    expectMailedFrame(path("email.pfa"), folder().getText(), _instance, _picture);
    // The instance belongs inside the archive; no separate file of that name may remain in the
    // working folder.
    EXPECT_FALSE(Util::exists(Path(path("instance").c_str())));
    EXPECT_TRUE(logged("__workingDirectory = \"" + std::string(folder().getText()) + "\"\n"));
    EXPECT_TRUE(logged("textureName = \"tex0007\"\n"));
}

TEST_F(PictureFrameSubmissionTest, AnArchiveLargerThanOneReadBufferIsSentWhole) {
    std::string large;
    for (int i = 0; i < 100000; ++i) {
        // The added i / 256 makes neighbouring 256-byte blocks differ: byte 0 is 0 and byte 256 is
        // 1. A block lost or read twice therefore changes the result.
        large.push_back(static_cast<char>(i * 31 + i / 256));
    }
    writeFile(path("tex0007"), large);
    ScriptedSocket socket;
    socket.answer = SuccessAnswer;
    // The first and third calls accept nothing, the second takes up to 1000 bytes and the fourth
    // up to 5; from the fifth on, sends go through whole. A sender that skipped or repeated bytes
    // after a short send would spoil the comparison below.
    socket.sendResults = {-1, 1000, -1, 5}; // partial sends and refusals are tried again
    String error;
    ASSERT_TRUE(submit(socket, error)) << error.getText();
    std::string archive = sentArchive(socket.sent);
    EXPECT_GT(archive.size(), 100000u);
    EXPECT_EQ(readFile(path("email.pfa")), archive);
}

TEST_F(PictureFrameSubmissionTest, AFrameWithoutAFacePictureGoesWithoutATexture) {
    // An empty texture name and no "face" entry at all must give the same archive, holding the
    // instance alone.
    for (const char* face : std::vector<const char*>{"", nullptr}) {
        PictureFrameDescription plain;
        plain.setClassName("Gold Frame");
        plain.setName("Plain");
        if (face != nullptr) {
            plain.appendMaterialTexture("face", face);
        }
        ScriptedSocket socket;
        socket.answer = SuccessAnswer;
        String error;
        PictureFrameSubmission submission(folder(), plain, _request);
        ASSERT_TRUE(submission.send(socket, "h", 80, error)) << error.getText();
        ArchiveReader reader(path("email.pfa").c_str());
        EXPECT_EQ(1, reader.getCount());
        EXPECT_NE(nullptr, reader.getFile("instance"));
    }
}

// One scripted run and the message it must end with. An empty error means that the submission is
// expected to succeed; what labels the case in the test output.
struct FailureCase {
    const char* what;
    ScriptedSocket::Step failAt;
    std::vector<int> sendResults;
    std::string answer;
    bool answerFails;
    const char* error;
};

// A refused send is tried again up to MaxSendAttempts times, but a single TimedOut ends the
// submission at once, although the socket would accept the next call. The reason from a FAILURE
// line is passed on with its leading blank and its line feed. An answer that closes without a
// deciding line, breaks off with an error or runs past MaxAnswerLength gives the common reply
// message.
TEST_F(PictureFrameSubmissionTest, EveryNetworkFailureEndsWithItsMessage) {
    std::vector<int> refusals(PictureFrameSubmission::MaxSendAttempts, SubmissionSocket::Failed);
    std::vector<int> lastChance = refusals;
    // Every attempt but the last is refused. 100000 is cut to the size offered, so the last
    // permitted attempt takes the piece and the submission must still succeed.
    lastChance.back() = 100000;
    const FailureCase cases[] = {
        {"start", ScriptedSocket::StartUp, {}, SuccessAnswer, false, "Could not start winsock"},
        {"socket", ScriptedSocket::Create, {}, SuccessAnswer, false, "Could not create socket"},
        {"resolve", ScriptedSocket::Resolve, {}, SuccessAnswer, false, "Couldn't get mail.host.example IP address"},
        {"connect", ScriptedSocket::Connect, {}, SuccessAnswer, false, "Couldn't connect to mail.host.example"},
        {"send refused", ScriptedSocket::None, refusals, SuccessAnswer, false, "Couldn't write data to socket"},
        {"last attempt goes through", ScriptedSocket::None, lastChance, SuccessAnswer, false, ""},
        {"send times out", ScriptedSocket::None, {10, SubmissionSocket::TimedOut}, SuccessAnswer, false,
         "Couldn't write data to socket"},
        {"failure line", ScriptedSocket::None, {}, "HTTP/1.1 200 OK\n\nFAILURE: too large\n", false, " too large\n"},
        {"closed without answer", ScriptedSocket::None, {}, "HTTP/1.1 200 OK\n\nmailed\n", false,
         "Couldn't read reply from server"},
        {"receive error", ScriptedSocket::None, {}, "HTTP/1.1 500", true, "Couldn't read reply from server"},
        {"endless line", ScriptedSocket::None, {}, std::string(SubmissionAnswer::MaxAnswerLength + 10, 'x'), false,
         "Couldn't read reply from server"},
    };
    for (const FailureCase& c : cases) {
        ScriptedSocket socket;
        socket.failAt = c.failAt;
        socket.sendResults = c.sendResults;
        socket.answer = c.answer;
        socket.answerFails = c.answerFails;
        String error;
        // The empty message doubles as the sign of success, so the return value and the error text
        // are checked against the same field.
        EXPECT_EQ(*c.error == '\0', submit(socket, error)) << c.what;
        EXPECT_STREQ(c.error, error.getText()) << c.what;
        // Cleaning up is the counterpart of a start that worked: after a failed startUp it must
        // not happen, after every later failure it must.
        EXPECT_EQ(c.failAt != ScriptedSocket::StartUp, socket.cleaned) << c.what;
    }
}

TEST_F(PictureFrameSubmissionTest, RecipientListsOfDifferentLengthAreRefusedBeforeAnythingIsSent) {
    _request.recipientEmails.append("carl@host.de");
    ScriptedSocket socket;
    socket.answer = SuccessAnswer;
    String error;
    EXPECT_FALSE(submit(socket, error));
    // The first number counts the addresses and the second the names: two addresses against one
    // name.
    EXPECT_STREQ("Recipient address is invalid (2,1)", error.getText());
    EXPECT_EQ("", socket.sent);
}

TEST_F(PictureFrameSubmissionTest, ArchiveFailuresAreLoggedAndReportedAsDiskErrors) {
    // Without the picture file the instance can still be written, so the failure comes when the
    // texture is added.
    std::filesystem::remove(path("tex0007"));
    ScriptedSocket socket;
    String error;
    EXPECT_FALSE(submit(socket, error));
    EXPECT_STREQ("Couldn't write archive to local disk", error.getText());
    EXPECT_TRUE(logged("Couldn't add texture to archive\n"));
    // The archive is built before any byte is sent, so a disk failure leaves the peer without a
    // partial request.
    EXPECT_EQ(0, socket.sendCalls);

    // Emptied so that the log check below sees the second run's lines alone.
    clearLog();
    // The working folder does not exist, so writing the instance fails already, ahead of the
    // texture. The caller gets the same message in both cases; the log tells them apart.
    PictureFrameSubmission nowhere(String(path("missing").c_str()), _instance, _request);
    EXPECT_FALSE(nowhere.send(socket, "h", 80, error));
    EXPECT_STREQ("Couldn't write archive to local disk", error.getText());
    EXPECT_TRUE(logged("Couldn't write instance\n"));
}

} // namespace
} // namespace wv
} // namespace kw
