// sendPictureFrame through Windows Sockets on loopback: against the submission service (its store folder in
// ZT_TEST_SERVICE_STORE), and against peers of the test's own that fail, stall or reset.
#include "description/PictureFrameDescription.h"
#include "mail/MailRequest.h"
#include "mail/SendPictureFrame.h"
#include "mail/SubmissionHost.h"
#include "tests/mail/MailedFrame.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace kw {
namespace wv {
namespace {

using kw::test::readFile;
using kw::test::writeFile;

// Milliseconds, like the values for Sleep and GetTickCount below. The stalling peer and the time
// check are multiples of it, so they move along when it changes.
const int ShortTimeout = 1000;
// The real service answers once the archive is on the disk and the mail program took the mail: on a busy machine
// that can take longer than the misbehaving peers' second.
const int ServiceTimeout = 10000;

// One connection's worth of a misbehaving server on an ephemeral loopback port.
class Peer {
public:
    // Runs on the peer's own thread with the accepted connection. The peer closes the connection
    // afterwards, so a behaviour must not close it itself.
    typedef std::function<void(SOCKET)> Behaviour;

    // Binding to port 0 lets the system pick a free port, which getsockname() then reads back.
    // Listening starts before the constructor returns, so a client can connect at once, even if
    // the thread has not reached accept() yet.
    explicit Peer(Behaviour behaviour) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        _listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof at;
        bind(_listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
        listen(_listener, 1);
        getsockname(_listener, reinterpret_cast<sockaddr*>(&at), &size);
        _port = ntohs(at.sin_port);
        // The behaviour is copied into the thread because the parameter is gone once the
        // constructor returns. One connection is served, then the thread ends.
        _thread = std::thread([this, behaviour] {
            SOCKET connection = accept(_listener, nullptr, nullptr);
            if (connection != INVALID_SOCKET) {
                behaviour(connection);
                closesocket(connection);
            }
        });
    }

    // The listener is closed first, which releases an accept() that is still waiting when no
    // client came; joining before that could block for good. The join then waits for a running
    // behaviour to finish, and WSACleanup comes last because the thread uses sockets until its
    // end.
    ~Peer() {
        closesocket(_listener);
        _thread.join();
        WSACleanup();
    }

    int getPort() const { return _port; }

    // Reads the request up to the end of its body.
    static std::string readRequest(SOCKET connection) {
        std::string bytes;
        char block[4096];
        for (;;) {
            // The request ends its lines with a line feed alone, so two in a row close the
            // headers.
            size_t head = bytes.find("\n\n");
            if (head != std::string::npos) {
                // 16 is the length of "Content-length: " with its blank, so parsing starts at the
                // first digit.
                size_t length = std::strtoul(bytes.c_str() + bytes.find("Content-length: ") + 16, nullptr, 10);
                // With the blank line at 120 and a length of 300, the request is complete at 422
                // bytes.
                if (bytes.size() >= head + 2 + length) {
                    return bytes;
                }
            }
            int n = recv(connection, block, sizeof block, 0);
            // A close or an error ends the wait, and the caller gets whatever has arrived so far.
            if (n <= 0) {
                return bytes;
            }
            bytes.append(block, static_cast<size_t>(n));
        }
    }

private:
    SOCKET _listener;
    int _port;
    std::thread _thread;
};

// Changes the environment that submissionPort() reads at each call, so the new port holds from the
// next send on.
void usePort(int port) { _putenv(("ZT_TEST_SUBMISSION_PORT=" + std::to_string(port)).c_str()); }

// The instance, the request and a picture in a scratch folder, as for a real mailing. Every test
// starts out pointed at the submission service; a test that wants another peer calls usePort()
// itself.
class SendPictureFrameTest : public kw::test::ScratchTest {
protected:
    SendPictureFrameTest() : ScratchTest("zt-send") {}

    void SetUp() override {
        ScratchTest::SetUp();
        const char* port = std::getenv("ZT_SERVICE_PORT");
        // 0 means that no service was named; the tests that need one assert on this before they
        // send.
        _servicePort = port != nullptr ? std::atoi(port) : 0;
        usePort(_servicePort);
        MailRequest& request = _request;
        request.senderName = "Ann Lee";
        request.senderEmail = "ann@host.de";
        request.recipientNames.setCount(0);
        request.recipientEmails.setCount(0);
        request.recipientNames.append("Bob");
        request.recipientEmails.append("bob@host.de");
        _instance.setClassName("Jiglet");
        _instance.setName("Sunny");
        _instance.setComment("mailed from the Wine tests");
        _instance.addMaterialColor("body", Color{10, 200, 30, 255});
        _instance.appendMaterialTexture("face", "tex0000");
        // The installed starter library's first picture, a real JPEG.
        _picture = readFile("C:\\windows\\Orbenta\\pictureFrames\\starter\\tex0000");
        // A fatal failure in SetUp keeps the test body from running, so a missing starter library
        // shows up here and not as a puzzling archive mismatch.
        ASSERT_GT(_picture.size(), 100u);
        writeFile(path("tex0000"), _picture);
    }

    // Cuts the separator and the "x" off the path, which leaves the bare scratch folder.
    String folder() const {
        std::string p = path("x");
        return String(p.substr(0, p.size() - 2).c_str());
    }

    // Host and port are asked for at the moment of the call, so usePort() has to come first. The
    // default timeout suits the misbehaving peers; tests against the service pass the longer one.
    bool send(String& error, int timeout = ShortTimeout) {
        return sendPictureFrame(folder(), _instance, nullptr, _request, submissionHost(), submissionPort(), error, timeout);
    }

    // The archive the service stored last.
    static std::string lastStored() {
        const char* store = std::getenv("ZT_TEST_SERVICE_STORE");
        EXPECT_NE(nullptr, store);
        std::filesystem::path newest;
        for (const auto& entry : std::filesystem::directory_iterator(store)) {
            // With equal write times the entry listed later wins. An empty store gives an empty
            // string, which then fails the comparison with email.pfa.
            if (newest.empty() || entry.last_write_time() >= std::filesystem::last_write_time(newest)) {
                newest = entry.path();
            }
        }
        return newest.empty() ? "" : readFile(newest.string());
    }

    void expectStoredFrame(const std::string& picture) {
        std::string stored = lastStored();
        EXPECT_EQ(readFile(path("email.pfa")), stored);
        // The stored bytes are copied into the scratch folder so that the check opens what the
        // service kept and not the sender's own email.pfa.
        writeFile(path("stored.pfa"), stored);
        expectMailedFrame(path("stored.pfa"), folder().getText(), _instance, picture);
    }

    PictureFrameDescription _instance;
    MailRequest _request;
    std::string _picture;
    int _servicePort = 0;
};

TEST_F(SendPictureFrameTest, TheServiceStoresTheFrameAndItsFacePicture) {
    ASSERT_NE(0, _servicePort) << "ZT_SERVICE_PORT names the submission service's port";
    String error;
    ASSERT_TRUE(send(error, ServiceTimeout)) << error.getText();
    expectStoredFrame(_picture);
}

TEST_F(SendPictureFrameTest, AnArchiveOverOneReadBufferArrivesWhole) {
    ASSERT_NE(0, _servicePort);
    std::string large = _picture;
    // Whole copies are added until the picture has at least 98304 bytes, three times 32768, so the
    // archive cannot fit into a single read of that size.
    while (large.size() < 3 * 32768) {
        large += _picture;
    }
    writeFile(path("tex0000"), large);
    String error;
    ASSERT_TRUE(send(error, ServiceTimeout)) << error.getText();
    expectStoredFrame(large);
}

// Each peer reads the complete request first, so the failure falls into the phase where the sender
// waits for its answer. The last part covers a port where nobody listens, which must fail at
// connecting.
TEST_F(SendPictureFrameTest, PeersThatRefuseStallOrResetGiveTheirMessages) {
    const struct {
        const char* what;
        Peer::Behaviour behaviour;
        const char* error;
    } cases[] = {
        {"failure line",
         [](SOCKET c) {
             // Closing a socket with unread input resets the connection, and the reply could be
             // lost with it.
             Peer::readRequest(c);
             const char reply[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nFAILURE: mailbox full\r\n";
             ::send(c, reply, sizeof reply - 1, 0);
         },
         " mailbox full\n"},
        {"stall",
         [](SOCKET c) {
             Peer::readRequest(c);
             // Three times the sender's timeout, so the sender has to give up by itself long
             // before the connection is closed.
             Sleep(3 * ShortTimeout);
         },
         "Couldn't read reply from server"},
        {"reset",
         [](SOCKET c) {
             Peer::readRequest(c);
             // Lingering switched on with a time of zero turns the closesocket() that follows the
             // behaviour into a reset instead of an orderly close.
             linger abort{1, 0};
             setsockopt(c, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&abort), sizeof abort);
         },
         "Couldn't read reply from server"},
        {"closed without answer",
         [](SOCKET c) {
             // The status line has 15 characters and the two line ends 4, so 19 bytes go out
             // without the terminator.
             Peer::readRequest(c);
             ::send(c, "HTTP/1.1 200 OK\r\n\r\n", 19, 0);
         },
         "Couldn't read reply from server"},
    };
    for (const auto& c : cases) {
        // Destroyed at the end of each round, which waits for its thread; the stalling peer sleeps
        // out its time there, after the duration was checked.
        Peer peer(c.behaviour);
        usePort(peer.getPort());
        String error;
        DWORD start = GetTickCount();
        EXPECT_FALSE(send(error)) << c.what;
        EXPECT_STREQ(c.error, error.getText()) << c.what;
        // The unsigned difference stays right even if the tick count wraps around. Staying below
        // the stalling peer's sleep proves that the sender's own timeout ended the wait.
        EXPECT_LT(GetTickCount() - start, static_cast<DWORD>(3 * ShortTimeout)) << c.what;
    }
    // A port that was free a moment ago, with nobody listening on it.
    WSADATA data;
    // The peers have undone their own start-ups by now, so the probe needs one for itself.
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof at;
    // The probe is bound to learn a free port but never listens, and it is closed before the send,
    // so connecting there is refused.
    bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof at);
    getsockname(probe, reinterpret_cast<sockaddr*>(&at), &size);
    closesocket(probe);
    WSACleanup();
    usePort(ntohs(at.sin_port));
    String error;
    EXPECT_FALSE(send(error));
    EXPECT_STREQ("Couldn't connect to 127.0.0.1", error.getText());
}

} // namespace
} // namespace wv
} // namespace kw
