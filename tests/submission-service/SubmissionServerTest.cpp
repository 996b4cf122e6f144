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

// Looks for the piece anywhere in a line, since a log line carries more than the text a test
// names, such as the client's address and the status.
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
        // Packing is left to submit(), which leaves email.pfa in the frame folder; without an
        // earlier call there is nothing to read. The fields around the archive come from _request
        // as it stands now, not as it was when that submission went out.
        std::string archive = readFile(path("frame/email.pfa"));
        EXPECT_FALSE(archive.empty()) << "submit once first";
        String data;
        Base64::encode(archive.data(), static_cast<int>(archive.size()), data);
        String body;
        SubmissionRequest::buildBody(_request, data, body);
        String pieces[SubmissionRequest::PieceCount];
        SubmissionRequest::buildPieces("127.0.0.1", body, pieces);
        std::string request;
        // The form text carries the archive in Base64, so no piece holds a NUL at which getText()
        // would end early. Joined in order, the pieces are one request that a test can cut up or
        // alter.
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
        // The connections are checked before the thread starts. A failing ASSERT returns from the
        // test, and a std::thread that is still joinable when it is destroyed ends the whole
        // process.
        ASSERT_GE(slow.back(), 0);
    }
    // Each sends its head a byte at a time, well inside the idle time-out, for as long as the test lasts.
    std::thread trickle([&] {
        const std::string head = "POST /submitPictureFrame.php HTTP/1.1\nHost: 127.0.0.1\nX-Slow: ";
        for (size_t at = 0; !done; ++at) {
            for (int connection : slow) {
                // The head has 62 bytes and no blank line, so it takes a little over six seconds
                // to send; from then on the X-Slow value just grows by one x each round. At no
                // time is the head complete, so the service can never answer these clients.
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
        // MSG_DONTWAIT makes recv tell three states apart: -1 with EAGAIN is an open connection
        // with nothing to read, 0 would be one the service closed, and 1 would be the start of an
        // answer.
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
    // The program ends its lines with a bare line feed, so the first empty line is found as two of
    // them. This head keeps both, and what follows is exactly the body.
    const std::string head = request.substr(0, request.find("\n\n") + 2);
    const std::string body = request.substr(head.size());
    std::string manyLines = "POST /submitPictureFrame.php HTTP/1.1\nHost: 127.0.0.1\n";
    // These lines add up to nearly 149,000 bytes and no blank line ends them, so the refusal has
    // to come from the size of the head while it is still arriving.
    for (int i = 0; i < 10000; ++i) {
        manyLines += "X-Line-" + std::to_string(i) + ": x\n";
    }
    std::string overLimit = head;
    // The name with its colon and space is 16 characters, so the replacement starts at the first
    // digit and covers just the old number. Only this head is sent, without a body, which shows
    // that the claimed length alone is enough for the refusal.
    overLimit.replace(head.find("Content-length: ") + 16, std::to_string(body.size()).size(), "99999999");
    std::string noLength = head;
    // The count runs up to and including the line feed, so the whole header line goes and no empty
    // line is left that would end the head too soon.
    noLength.erase(head.find("Content-length: "), head.find('\n', head.find("Content-length: ")) + 1 -
                                                      head.find("Content-length: "));
    // Dropping the last line feed reopens the head for one more header. Chunk sizes are
    // hexadecimal: 10 announces the 16 bytes taken from the body, and the chunk of size 0 ends it.
    std::string chunked = noLength.substr(0, noLength.size() - 1) + "Transfer-Encoding: chunked\n\n";
    chunked += "10\n" + body.substr(0, 16) + "\n0\n\n";
    // An empty status and answer stand for a connection closed without a reply, as when the client
    // leaves half-way. The bytes that are not HTTP are given with their length, because they
    // contain NULs at which a plain literal would be cut.
    const struct {
        std::string what, bytes;
        bool halfClose;
        std::string status, answer, logged;
    } cases[] = {
        {"over the size limit", overLimit, false, "413", "FAILURE: archive too large", "refused: archive too large"},
        {"10 000 header lines", manyLines, false, "431", "FAILURE: request head too large",
         "refused: request head too large"},
        {"no length", noLength + body, false, "411", "FAILURE: missing content length",
         "refused: missing content length"},
        {"chunked", chunked, false, "411", "FAILURE: missing content length", "refused: missing content length"},
        {"closed half-way", request.substr(0, request.size() / 2), true, "", "",
         "closed: the client left before the request was complete"},
        {"not HTTP at all", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + "\n\n", false, "400",
         "FAILURE: malformed request line", "refused: malformed request line"},
    };
    for (const auto& c : cases) {
        std::string received = exchange(server.getPort(), c.bytes, 0, c.halfClose);
        // In a status line such as "HTTP/1.1 413", the first nine characters are the version and a
        // space, so the code is the three characters from offset 9. Anything too short to hold it
        // counts as no status.
        EXPECT_EQ(c.status, received.size() > 12 ? received.substr(9, 3) : "") << c.what << ": " << received;
        if (!c.answer.empty()) {
            EXPECT_EQ(std::vector<std::string>{c.answer}, answerLines(received)) << c.what;
        }
        EXPECT_TRUE(contains(server.getLog(), c.logged)) << c.what << ": " << server.lastLogLine();
        EXPECT_EQ("", submit(server.getPort())) << "after " << c.what;
    }
    // One mail from the first submission and one from the good submission after each of the six
    // cases make seven; a misshapen request that was mailed after all would raise the count.
    EXPECT_EQ(1u + std::size(cases), countFiles("mails", ".eml"));
}

TEST_F(SubmissionServerTest, AStrayLineEndOrASecondRequestOnTheConnectionIsServedToo) {
    kw::test::RunningServer server(_settings);
    ASSERT_EQ("", submit(server.getPort()));
    const std::string request = programRequest();
    // The two extra bytes lie beyond the body's Content-length, so the service meets them where a
    // next request would start. They must produce neither a second answer nor an error.
    EXPECT_EQ(std::vector<std::string>{"SUCCESS"}, answerLines(exchange(server.getPort(), request + "\r\n", 1)));
    // Both requests go out together, so the second may already be waiting while the first is being
    // mailed; it has to be kept and answered in its turn.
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
    // The two refusals differ in status as well as in text: 429 concerns the one client, 503 the
    // service as a whole.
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
        // Each case starts with empty folders, so the one archive counted below is its own. Both
        // folders are made again before the server starts and before the loop further down lists
        // the mails.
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
        // The program's error is what follows "FAILURE:" in the answer, with its leading blank and
        // its line feed. It is the same in all three cases; the particular reason appears only in
        // the log.
        EXPECT_EQ(" could not mail the picture frame\n", submit(server.getPort())) << c.what;
        EXPECT_EQ(1u, countFiles("store", ".pfa")) << c.what;
        EXPECT_TRUE(contains(server.getLog(), c.logged)) << c.what << ": " << server.lastLogLine();
        for (const auto& entry : std::filesystem::directory_iterator(path("mails"))) {
            if (entry.path().extension() == ".pid") {
                pid_t child = std::atoi(readFile(entry.path().string()).c_str());
                // Signal 0 is not delivered and only asks whether the process exists. A killed
                // child that nobody has waited for still exists, so ESRCH means it was both killed
                // and reaped. The first two cases run other commands and leave no .pid file to
                // check.
                EXPECT_TRUE(kill(child, 0) != 0 && errno == ESRCH) << "the hanging mail program is still there";
            }
        }
        unsetenv("ZT_SENDMAIL_HANG");
    }
}

TEST_F(SubmissionServerTest, BusyAndSlowRequestsAreRefusedOrClosed) {
    ServerSettings small;
    // The program's request does not fit into 1000 bytes and is turned away as busy, while the
    // hundred single bytes sent further down stay well within the budget.
    small.memoryBudget = 1000;
    small.headSeconds = 1;
    kw::test::RunningServer server(_settings, small);
    EXPECT_EQ(" the service is busy, try again later\n", submit(server.getPort()));
    // A client that keeps sending a byte inside the idle time-out still meets the bound on the head.
    int connection = kw::test::connectTo(server.getPort());
    ASSERT_GE(connection, 0);
    bool closed = false;
    // A hundred rounds of 100 ms give the service about ten seconds to enforce a bound of one, so
    // a slow machine does not fail the test and a missing bound does not hang it.
    for (int i = 0; i < 100 && !closed; ++i) {
        closed = !kw::test::sendAll(connection, "P");
        char byte;
        // The close shows in either of two ways: recv returns 0 after an orderly end, or sending
        // fails once the connection is reset. The first send after a close can still succeed, so
        // sending alone would notice it late.
        closed = closed || recv(connection, &byte, 1, MSG_DONTWAIT) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    close(connection);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(contains(server.getLog(), "closed: the request head did not come whole within 1 s"))
        << server.lastLogLine();
}

// Each request here hides a second, whole submission where a server reading the first one's end differently would
// find it; the first is refused, the connection closed, and the second never mailed.
TEST_F(SubmissionServerTest, ARequestWhoseEndIsAmbiguousIsRefusedAndWhatFollowsIsNeverRead) {
    kw::test::RunningServer server(_settings);
    ASSERT_EQ("", submit(server.getPort()));
    const std::string hidden = programRequest();
    const std::string start = "POST /submitPictureFrame.php HTTP/1.1\nHost: 127.0.0.1\n"
                              "Content-type: application/x-www-form-urlencoded\n";
    const std::string length = "Content-length: " + std::to_string(hidden.size()) + "\n";
    std::string noHost = hidden;
    noHost.erase(noHost.find("Host: "), noHost.find('\n', noHost.find("Host: ")) + 1 - noHost.find("Host: "));
    // Unlike a complete head, this one stops after the last header's line feed, so a case can add
    // a header and then the blank line. The body starts one byte further on, past the blank line
    // left out here.
    const std::string head = hidden.substr(0, hidden.find("\n\n") + 1);
    const std::string body = hidden.substr(head.size() + 1);
    // Take the two lengths: a reader that believes the 0 sees the hidden request as the next one
    // on the connection, while a reader that believes the other length takes it as the body. The
    // header with the NUL is built with its 13 bytes counted, as the literal would otherwise end
    // at the NUL.
    const struct {
        const char* what;
        std::string bytes;
        std::string status, reason;
    } cases[] = {
        {"two lengths", start + "Content-length: 0\n" + length + "\n" + hidden, "400", "conflicting content lengths"},
        {"a length and chunked", start + length + "Transfer-Encoding: chunked\n\n0\n\n" + hidden, "400",
         "content length with transfer encoding"},
        {"an unknown coding", start + "Transfer-Encoding: gzip\n\n" + hidden, "501", "unknown transfer coding"},
        {"no Host", noHost + hidden, "400", "missing host"},
        {"a NUL in a value", head + std::string("X-Note: a\0b\n\n", 13) + body + hidden, "400",
         "a control character in a header value"},
        {"an escape in a value", head + "X-Note: \x1b[31m\n\n" + body + hidden, "400",
         "a control character in a header value"},
        {"a bare CR in a value", head + "X-Note: a\rContent-length: 0\n\n" + body + hidden, "400",
         "a carriage return inside a header line"},
        {"a folded line", head + "X-Note: a\n Content-length: 0\n\n" + body + hidden, "400", "a folded header line"},
        {"a blank before the colon", head + "Content-length : 0\n\n" + body + hidden, "400", "malformed header line"},
    };
    for (const auto& c : cases) {
        int connection = kw::test::connectTo(server.getPort());
        ASSERT_GE(connection, 0);
        // The result is left unchecked because the service may refuse and close before it has
        // taken all the bytes. What counts is the answer and the close that follow.
        kw::test::sendAll(connection, c.bytes);
        bool closed = false;
        std::string received = kw::test::receiveUntilClosed(connection, closed);
        close(connection);
        EXPECT_TRUE(closed) << c.what;
        EXPECT_EQ(c.status, received.size() > 12 ? received.substr(9, 3) : "") << c.what << ": " << received;
        EXPECT_EQ(std::vector<std::string>{"FAILURE: " + c.reason}, answerLines(received)) << c.what;
        EXPECT_NE(std::string::npos, received.find("Connection: close\r\n")) << c.what;
        EXPECT_TRUE(contains(server.getLog(), "refused: " + c.reason)) << c.what << ": " << server.lastLogLine();
    }
    // Only the opening submission may have been mailed; each hidden request is complete and would
    // have raised the count if it had been read as one.
    EXPECT_EQ(1u, countFiles("mails", ".eml")) << "a hidden request was mailed";
}

// Heads that claim the largest body and then send it slowly cost only what they sent: the memory budget is not
// taken by promises, and a client beside them is served.
TEST_F(SubmissionServerTest, ClaimedLengthsTakeNoMemoryUntilTheBytesCome) {
    ServerSettings settings;
    // The budget is 67,108,864 bytes. Eleven claims of 16,000,000 come to 176,000,000, so if
    // claims were charged in advance the fifth would already not fit, and the submission below
    // would be refused as busy.
    settings.memoryBudget = 64 << 20;
    kw::test::RunningServer server(_settings, settings);
    const std::string claim = "POST /submitPictureFrame.php HTTP/1.1\nHost: 127.0.0.1\n"
                              "Content-type: application/x-www-form-urlencoded\nContent-length: 16000000\n\n"
                              "senderName=";
    std::vector<int> claimants;
    for (int i = 0; i < 11; ++i) {
        claimants.push_back(kw::test::connectTo(server.getPort(), "127.0.0.5"));
        ASSERT_GE(claimants.back(), 0);
        ASSERT_TRUE(kw::test::sendAll(claimants.back(), claim));
    }
    EXPECT_EQ("", submit(server.getPort()));
    for (int connection : claimants) {
        char byte;
        EXPECT_EQ(-1, recv(connection, &byte, 1, MSG_DONTWAIT)) << "a claimant was answered or dropped";
        close(connection);
    }
}

// Slow heads from many addresses fill every slot: a new client takes the place of one of them (of the address
// holding the most, the longest waiting), an address past its share is refused, and the slow ones are cut at the
// head bound.
TEST_F(SubmissionServerTest, SlowHeadsFromManyAddressesLeaveRoomForOthers) {
    ServerSettings settings;
    // Twelve addresses with four connections each make exactly 48: all slots are taken and every
    // one of these addresses is at its share. Changing one of the three numbers means changing the
    // loops below as well.
    settings.connections = 48;
    settings.perAddress = 4;
    settings.headSeconds = 2;
    kw::test::RunningServer server(_settings, settings);
    std::vector<int> slow;
    for (int address = 0; address < 12; ++address) {
        std::string from = "127.0.3." + std::to_string(address + 1);
        for (int i = 0; i < 4; ++i) {
            slow.push_back(kw::test::connectTo(server.getPort(), from.c_str()));
            ASSERT_GE(slow.back(), 0);
            ASSERT_TRUE(kw::test::sendAll(slow.back(), "POST /submitPictureFrame.php HTTP/1.1\nX-Slow: "));
        }
    }
    // A connection can succeed in the kernel before the service has accepted it, so the service
    // gets a moment to count them all. The pause must stay well under the head bound of 2 s, or
    // the slots would empty by themselves.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(std::vector<std::string>{"FAILURE: too many connections from your address, try again later"},
              answerLines(exchange(server.getPort(), "", 1, false, "127.0.3.1")));
    EXPECT_EQ("", submit(server.getPort()));
    EXPECT_EQ("", submit(server.getPort()));
    EXPECT_TRUE(contains(server.getLog(), "closed: to make room for another client")) << server.lastLogLine();
    // The rest are cut once the head bound has passed.
    size_t cut = 0;
    for (int connection : slow) {
        bool closed = false;
        kw::test::receiveUntilClosed(connection, closed);
        // A closed connection adds one, whether it was closed to make room or at the head bound.
        // Together they must account for all 48, so none of the slow clients outlasts the bound.
        cut += closed;
        close(connection);
    }
    EXPECT_EQ(slow.size(), cut);
    EXPECT_TRUE(contains(server.getLog(), "closed: the request head did not come whole within 2 s"));
}

// Behind the proxy, its connections name the client in X-Forwarded-For, which must be an IP address; anyone else's
// header is not believed, and their connections keep the limit per address.
TEST_F(SubmissionServerTest, BehindTheProxyOnlyItsForwardedAddressesAreTaken) {
    ServerSettings settings;
    settings.proxy = "127.0.0.4";
    settings.perAddress = 2;
    kw::test::RunningServer server(_settings, settings);
    ASSERT_EQ("", submit(server.getPort()));
    const std::string request = programRequest();
    const std::string head = request.substr(0, request.find("\n\n") + 1);
    const std::string body = request.substr(head.size() + 1);
    // Adds the header as the last of the head and restores the blank line; the body and its length
    // stay as they were.
    auto forwarded = [&](const std::string& value) { return head + "X-Forwarded-For: " + value + "\n\n" + body; };
    const struct {
        const char* what;
        std::string bytes;
        const char* from;
        std::string answer, logged;
    } cases[] = {
        {"an address", forwarded("10.9.8.7, 192.0.2.7"), "127.0.0.4", "SUCCESS", "192.0.2.7 200 "},
        {"an IPv6 address", forwarded("2001:db8::1:2"), "127.0.0.4", "SUCCESS", "2001:db8::1:2 200 "},
        {"junk", forwarded("<b>1.2.3.4 caf\xc3\xa9"), "127.0.0.4", "FAILURE: bad X-Forwarded-For",
         "refused: bad X-Forwarded-For: <b>1.2.3.4 caf\\xc3\\xa9"},
        {"an escape", forwarded("\x1b[2J1.2.3.4"), "127.0.0.4", "FAILURE: a control character in a header value",
         "127.0.0.4 400 "},
        {"a name", forwarded("proxy.example"), "127.0.0.4", "FAILURE: bad X-Forwarded-For",
         "refused: bad X-Forwarded-For: proxy.example"},
        {"none", request, "127.0.0.4", "FAILURE: bad X-Forwarded-For", "refused: bad X-Forwarded-For: none"},
        {"huge", forwarded(std::string(30000, '1')), "127.0.0.4", "FAILURE: request head too large",
         "refused: request head too large"},
        {"not from the proxy", forwarded("192.0.2.99"), "127.0.0.2", "SUCCESS", "127.0.0.2 200 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::vector<std::string>{c.answer}, answerLines(exchange(server.getPort(), c.bytes, 1, false, c.from)))
            << c.what;
        EXPECT_TRUE(contains(server.getLog(), c.logged)) << c.what << ": " << server.lastLogLine();
    }
    // The log quotes rejected header values, so an escape character reaching it raw could drive
    // the terminal of whoever reads it. Bytes outside ASCII are written out, as \xc3\xa9 in the
    // junk case.
    for (const std::string& line : server.getLog()) {
        EXPECT_EQ(std::string::npos, line.find('\x1b')) << line;
    }
    // The proxy's connections are not limited by its own address, others' are.
    std::vector<int> held;
    // Four idle connections are twice the share of an ordinary address, and the proxy must still
    // get a fifth one served.
    for (int i = 0; i < 4; ++i) {
        held.push_back(kw::test::connectTo(server.getPort(), "127.0.0.4"));
    }
    EXPECT_EQ(std::vector<std::string>{"SUCCESS"},
              answerLines(exchange(server.getPort(), forwarded("192.0.2.8"), 1, false, "127.0.0.4")));
    held.push_back(kw::test::connectTo(server.getPort(), "127.0.0.2"));
    held.push_back(kw::test::connectTo(server.getPort(), "127.0.0.2"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(std::vector<std::string>{"FAILURE: too many connections from your address, try again later"},
              answerLines(exchange(server.getPort(), "", 1, false, "127.0.0.2")));
    for (int connection : held) {
        close(connection);
    }
}

// A refusal sent while the client is still sending a large upload reaches it: the service reads and drops the
// rest for a while instead of resetting the connection.
TEST_F(SubmissionServerTest, ARefusedLargeUploadStillReadsItsAnswer) {
    ServerSettings settings;
    // The budget is 1 MiB against a claimed body of 8,000,000 bytes, so the refusal falls in the
    // middle of the upload.
    settings.memoryBudget = 1 << 20;
    kw::test::RunningServer server(_settings, settings);
    const std::string head = "POST /submitPictureFrame.php HTTP/1.1\nHost: 127.0.0.1\n"
                             "Content-type: application/x-www-form-urlencoded\nContent-length: 8000000\n\n";
    int connection = kw::test::connectTo(server.getPort());
    ASSERT_GE(connection, 0);
    std::thread sender([&] {
        kw::test::sendAll(connection, head);
        const std::string block(64 * 1024, 'x');
        // At most 120 blocks of 65,536 bytes are sent, 7,864,320 in all and less than the claimed
        // length. The request is never complete, so an answer can only be a refusal given early.
        // The loop ends sooner if the service stops taking bytes.
        for (int i = 0; i < 120 && kw::test::sendAll(connection, block); ++i) {
        }
    });
    std::string received = kw::test::receiveAnswers(connection, 1);
    // The sender is joined before the descriptor is closed; otherwise it could write to a closed
    // descriptor, or to another connection that was given the same number.
    sender.join();
    close(connection);
    EXPECT_EQ(std::vector<std::string>{"FAILURE: the service is busy, try again later"}, answerLines(received));
}

// A mail program that has read the whole mail and ends well after its time took the mail: the answer is SUCCESS,
// and the log says it overran. One that never read it is killed at its time and the answer is FAILURE.
TEST_F(SubmissionServerTest, AMailProgramThatTookTheMailAndThenOverranIsASuccess) {
    _settings.mailSeconds = 1;
    setenv("ZT_SENDMAIL_LINGER", "2", 1);
    {
        kw::test::RunningServer server(_settings);
        EXPECT_EQ("", submit(server.getPort()));
        EXPECT_TRUE(contains(server.getLog(), "mailed to 1 recipient(s) (" ZT_SENDMAIL_STAND_IN
                                              " took the mail but finished only after its 1 s)"))
            << server.lastLogLine();
    }
    // The fixture clears only the hang variable, so this one has to be unset here or later tests
    // in the process would linger too. The checks above are EXPECTs, which do not leave the test
    // before this line.
    unsetenv("ZT_SENDMAIL_LINGER");
    EXPECT_EQ(1u, countFiles("mails", ".eml"));
}

TEST_F(SubmissionServerTest, AddressesWithLongTopLevelDomainsAreMailed) {
    kw::test::RunningServer server(_settings);
    _request.senderEmail = "alice@example.info";
    _request.recipientEmails[0] = "bo@mail.photography";
    _request.recipientNames.append("X");
    _request.recipientEmails.append("x@example.xn--p1ai");
    EXPECT_EQ("", submit(server.getPort())) << server.lastLogLine();
    auto mails = filesIn(path("mails"), ".eml");
    // Two recipients still make one mail, with both named in it. The ASSERT also guards the access
    // to the first file below.
    ASSERT_EQ(1u, mails.size());
    std::string mail = readFile(mails[0].string());
    EXPECT_NE(std::string::npos, mail.find("<bo@mail.photography>")) << mail.substr(0, 600);
    EXPECT_NE(std::string::npos, mail.find("<x@example.xn--p1ai>"));
    EXPECT_NE(std::string::npos, mail.find("<alice@example.info>"));
}

// The hourly limits count what was mailed: refusals cost the client nothing, and a recipient or a sender address
// is protected whichever client sends.
TEST_F(SubmissionServerTest, TheHourlyLimitsCountMailsPerClientSenderAndRecipient) {
    _settings.clientLimit = 2;
    _settings.senderLimit = 2;
    _settings.recipientLimit = 3;
    kw::test::RunningServer server(_settings);
    ASSERT_EQ("", submit(server.getPort()));
    const std::string request = programRequest(); // ann@host.de to bob@host.de
    std::string otherSender = request;
    // Both spellings have 13 characters, so the body keeps its size and the Content-length in the
    // head stays right.
    otherSender.replace(otherSender.find("ann%40host.de"), 13, "eve%40host.de");
    // Eight bytes are exchanged for eight, so the length still fits and the request arrives whole.
    // A percent sign must be followed by two hexadecimal digits, so it is the form that fails.
    std::string broken = request.substr(0, request.size() - 8) + "%%%%%%%%";
    const std::string client = "FAILURE: too many submissions from your address, try again later";
    const struct {
        const char* what;
        // Refers to the strings above instead of copying the large requests, so those must outlive
        // the table.
        const std::string& bytes;
        const char* from;
        std::string answer;
    } steps[] = {
        {"a broken form", broken, "127.0.0.1", "FAILURE: malformed form field"},
        {"the client's second", request, "127.0.0.1", "SUCCESS"},
        {"the client's third", request, "127.0.0.1", client},
        {"the sender's third", request, "127.0.0.2", "FAILURE: too many submissions from ann@host.de, try again later"},
        {"the recipient's third", otherSender, "127.0.0.2", "SUCCESS"},
        {"the recipient's fourth", otherSender, "127.0.0.3",
         "FAILURE: too many picture frames for bob@host.de, try again later"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(std::vector<std::string>{step.answer},
                  answerLines(exchange(server.getPort(), step.bytes, 1, false, step.from)))
            << step.what;
    }
    EXPECT_EQ(3u, countFiles("mails", ".eml"));
    EXPECT_TRUE(contains(server.getLog(), "127.0.0.3 429 ")) << server.lastLogLine();
    EXPECT_TRUE(contains(server.getLog(), "refused: too many picture frames for bob@host.de"));
}

} // namespace
} // namespace wv
} // namespace kw
