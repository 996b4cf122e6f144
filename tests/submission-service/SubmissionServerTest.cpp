// The service over HTTP on loopback, as clients meet it: the program's own submission beside slow clients,
// misshapen requests, the limits, and mail programs that fail or hang.
#include "mail/Base64.h"
#include "mail/SubmissionRequest.h"
#include "tests/submission-service/LoopbackClient.h"
#include "tests/submission-service/RunningServer.h"
#include "tests/submission-service/SubmissionFixture.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kw {
namespace wv {
namespace {

using kw::test::answerLines;
using kw::test::exchange;
using kw::test::readFile;

bool contains(const std::vector<std::string>& lines, const std::string& piece) {
    for (const std::string& line : lines) {
        if (line.find(piece) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class SubmissionServerTest : public kw::test::SubmissionFixture {
protected:
    SubmissionServerTest() : SubmissionFixture("zt-server", 20000) {}

    size_t countFiles(const char* folder, const std::string& extension) {
        return filesIn(path(folder), extension).size();
    }

    // The bytes of the program's request, with the archive its last submission packed.
    std::string programRequest() {
        std::string archive = readFile(path("frame/email.pfa"));
        EXPECT_FALSE(archive.empty()) << "submit once first";
        String data;
        Base64::encode(archive.data(), static_cast<int>(archive.size()), data);
        String body;
        SubmissionRequest::buildBody(_request, data, body);
        String pieces[SubmissionRequest::PieceCount];
        SubmissionRequest::buildPieces("127.0.0.1", body, pieces);
        std::string request;
        for (const String& piece : pieces) {
            request += piece.getText();
        }
        return request;
    }
};

TEST_F(SubmissionServerTest, ASubmissionIsAnsweredWhileSlowClientsStayConnected) {
    kw::test::RunningServer server(_settings);
    std::atomic<bool> done(false);
    std::vector<int> slow;
    for (int i = 0; i < 5; ++i) {
        slow.push_back(kw::test::connectTo(server.getPort()));
        ASSERT_GE(slow.back(), 0);
    }
    // Each sends its head a byte at a time, well inside the idle time-out, for as long as the test lasts.
    std::thread trickle([&] {
        const std::string head = "POST /submitPictureFrame.php HTTP/1.1\nHost: 127.0.0.1\nX-Slow: ";
        for (size_t at = 0; !done; ++at) {
            for (int connection : slow) {
                kw::test::sendAll(connection, std::string(1, at < head.size() ? head[at] : 'x'));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    EXPECT_EQ("", submit(server.getPort()));
    EXPECT_EQ("", submit(server.getPort()));
    done = true;
    trickle.join();
    for (int connection : slow) {
        char byte;
        EXPECT_EQ(-1, recv(connection, &byte, 1, MSG_DONTWAIT)) << "a slow client was dropped";
        EXPECT_EQ(EAGAIN, errno);
        close(connection);
    }
    EXPECT_EQ(2u, countFiles("mails", ".eml"));
}

TEST_F(SubmissionServerTest, MisshapenRequestsGetAClearAnswerOrAClosedConnectionAndTheNextOneSucceeds) {
    kw::test::RunningServer server(_settings);
    ASSERT_EQ("", submit(server.getPort()));
    const std::string request = programRequest();
    const std::string head = request.substr(0, request.find("\n\n") + 2);
    const std::string body = request.substr(head.size());
    std::string manyLines = "POST /submitPictureFrame.php HTTP/1.1\nHost: 127.0.0.1\n";
    for (int i = 0; i < 10000; ++i) {
        manyLines += "X-Line-" + std::to_string(i) + ": x\n";
    }
    std::string overLimit = head;
    overLimit.replace(head.find("Content-length: ") + 16, std::to_string(body.size()).size(), "99999999");
    std::string noLength = head;
    noLength.erase(head.find("Content-length: "), head.find('\n', head.find("Content-length: ")) + 1 -
                                                      head.find("Content-length: "));
    std::string chunked = noLength.substr(0, noLength.size() - 1) + "Transfer-Encoding: chunked\n\n";
    chunked += "10\n" + body.substr(0, 16) + "\n0\n\n";
    const struct {
        std::string what, bytes;
        bool halfClose;
        std::string status, answer, logged;
    } cases[] = {
        {"over the size limit", overLimit, false, "413", "FAILURE: archive too large", "refused: archive too large"},
        {"10 000 header lines", manyLines, false, "431", "", "closed: refused by the HTTP server"},
        {"no length", noLength + body, false, "411", "FAILURE: missing content length",
         "refused: missing content length"},
        {"chunked", chunked, false, "411", "FAILURE: missing content length", "refused: missing content length"},
        {"closed half-way", request.substr(0, request.size() / 2), true, "", "",
         "closed: the client left before the request was complete"},
        {"not HTTP at all", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + "\n\n", false, "", "",
         ""},
    };
    for (const auto& c : cases) {
        std::string received = exchange(server.getPort(), c.bytes, 0, c.halfClose);
        EXPECT_EQ(c.status, received.size() > 12 ? received.substr(9, 3) : "") << c.what << ": " << received;
        if (!c.answer.empty()) {
            EXPECT_EQ(std::vector<std::string>{c.answer}, answerLines(received)) << c.what;
        }
        EXPECT_TRUE(contains(server.getLog(), c.logged)) << c.what << ": " << server.lastLogLine();
        EXPECT_EQ("", submit(server.getPort())) << "after " << c.what;
    }
    EXPECT_EQ(1u + std::size(cases), countFiles("mails", ".eml"));
}

TEST_F(SubmissionServerTest, AStrayLineEndOrASecondRequestOnTheConnectionIsServedToo) {
    kw::test::RunningServer server(_settings);
    ASSERT_EQ("", submit(server.getPort()));
    const std::string request = programRequest();
    EXPECT_EQ(std::vector<std::string>{"SUCCESS"}, answerLines(exchange(server.getPort(), request + "\r\n", 1)));
    EXPECT_EQ((std::vector<std::string>{"SUCCESS", "SUCCESS"}),
              answerLines(exchange(server.getPort(), request + request, 2)));
    EXPECT_EQ(4u, countFiles("mails", ".eml"));
}

TEST_F(SubmissionServerTest, TheLimitsRefuseTheClientPastItsNumberAndEveryonePastTheHourlyCap) {
    _settings.clientLimit = 3;
    _settings.hourlyCap = 5;
    kw::test::RunningServer server(_settings);
    ASSERT_EQ("", submit(server.getPort()));
    const std::string request = programRequest();
    const std::string tooMany = "FAILURE: too many submissions from your address, try again later";
    const std::string capped = "FAILURE: the service has sent all the mails it may this hour, try again later";
    const struct {
        const char* from;
        std::string answer;
    } steps[] = {
        {"127.0.0.1", "SUCCESS"}, {"127.0.0.1", "SUCCESS"}, {"127.0.0.1", tooMany}, {"127.0.0.2", "SUCCESS"},
        {"127.0.0.1", tooMany},   {"127.0.0.3", "SUCCESS"}, {"127.0.0.4", capped},  {"127.0.0.2", capped},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(std::vector<std::string>{step.answer},
                  answerLines(exchange(server.getPort(), request, 1, false, step.from)))
            << step.from;
    }
    EXPECT_EQ(5u, countFiles("mails", ".eml"));
    EXPECT_TRUE(contains(server.getLog(), "127.0.0.1 429 "));
    EXPECT_TRUE(contains(server.getLog(), "127.0.0.4 503 "));
}

TEST_F(SubmissionServerTest, AFailingOrHangingMailProgramGivesFailureAndTheArchiveIsKept) {
    const struct {
        const char* what;
        std::vector<std::string> command;
        bool hang;
        std::string logged;
    } cases[] = {
        {"fails", {"false"}, false, "not mailed: false failed (exit status 1)"},
        {"reports", {"sh", "-c", "echo 'no such user' >&2; exit 67"}, false,
         "not mailed: sh failed (exit status 67): no such user"},
        {"hangs", {ZT_SENDMAIL_STAND_IN, "-t", "-i"}, true, "did not finish within 1 s and was killed"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(path("store"));
        std::filesystem::remove_all(path("mails"));
        std::filesystem::create_directories(path("store"));
        std::filesystem::create_directories(path("mails"));
        if (c.hang) {
            setenv("ZT_SENDMAIL_HANG", "1", 1);
        }
        _settings.sendmail = c.command;
        _settings.mailSeconds = 1;
        kw::test::RunningServer server(_settings);
        EXPECT_EQ(" could not mail the picture frame\n", submit(server.getPort())) << c.what;
        EXPECT_EQ(1u, countFiles("store", ".pfa")) << c.what;
        EXPECT_TRUE(contains(server.getLog(), c.logged)) << c.what << ": " << server.lastLogLine();
        for (const auto& entry : std::filesystem::directory_iterator(path("mails"))) {
            if (entry.path().extension() == ".pid") {
                pid_t child = std::atoi(readFile(entry.path().string()).c_str());
                EXPECT_TRUE(kill(child, 0) != 0 && errno == ESRCH) << "the hanging mail program is still there";
            }
        }
        unsetenv("ZT_SENDMAIL_HANG");
    }
}

TEST_F(SubmissionServerTest, BusyAndSlowRequestsAreRefusedOrClosed) {
    ServerSettings small;
    small.memoryBudget = 1000;
    small.requestSeconds = 1;
    kw::test::RunningServer server(_settings, small);
    EXPECT_EQ(" the service is busy, try again later\n", submit(server.getPort()));
    // A client that keeps sending a byte inside the idle time-out still meets the bound on the whole request.
    int connection = kw::test::connectTo(server.getPort());
    ASSERT_GE(connection, 0);
    bool closed = false;
    for (int i = 0; i < 100 && !closed; ++i) {
        closed = !kw::test::sendAll(connection, "P");
        char byte;
        closed = closed || recv(connection, &byte, 1, MSG_DONTWAIT) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    close(connection);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(contains(server.getLog(), "closed: no request within 1 s")) << server.lastLogLine();
}

} // namespace
} // namespace wv
} // namespace kw
