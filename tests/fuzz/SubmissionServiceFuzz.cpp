// A request to the submission service as anyone on the network may send it: the bytes go over loopback to the
// service running in this process, through its head reader, the framing checks, the form read in the pieces the
// connection delivers, the store and the mail program. Whatever they hold, the service closes the connection once
// the client has said all, every answer is one "SUCCESS" or "FAILURE: <reason>" line of plain text, nothing follows
// a FAILURE on the connection (a refused request is never read on), and it goes on serving.
#include "tests/fuzz/FuzzScratch.h"
#include "tests/submission-service/LoopbackClient.h"
#include "tools/submission-service/SubmissionServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using kw::wv::FuzzScratch;

namespace {

kw::wv::SubmissionService* service;
kw::wv::SubmissionServer* server;

void fail(const char* what, const std::string& received) {
    std::fprintf(stderr, "SubmissionServiceFuzz: %s\n%s\n", what, received.c_str());
    std::abort();
}

// What came back is whole responses one after the other, each carrying exactly one answer line of printable text,
// and none after a refusal.
void checkAnswers(const std::string& received) {
    for (size_t at = 0; at < received.size();) {
        size_t head = received.find("\r\n\r\n", at);
        if (received.compare(at, 9, "HTTP/1.1 ") != 0 || head == std::string::npos) {
            fail("bytes that are no whole response", received);
        }
        std::string fields = received.substr(at, head - at);
        at = head + 4;
        if (fields[9] == '1') {
            continue; // "100 Continue" has no body
        }
        if (fields.find("Content-Type: text/plain") == std::string::npos) {
            fail("a response that is not the service's own", received);
        }
        size_t length = fields.find("Content-Length: ");
        if (length == std::string::npos) {
            fail("an answer without its length", received);
        }
        std::string body = received.substr(at, std::strtoul(fields.c_str() + length + 16, nullptr, 10));
        at += body.size();
        bool decided = body == "SUCCESS\n" || body.compare(0, 9, "FAILURE: ") == 0;
        if (!decided || body.back() != '\n' || body.find('\n') != body.size() - 1) {
            fail("an answer that is not one SUCCESS or FAILURE line", received);
        }
        if (body != "SUCCESS\n" && (at != received.size() || fields.find("Connection: close") == std::string::npos)) {
            fail("the connection went on after a refusal", received);
        }
        for (unsigned char c : body.substr(0, body.size() - 1)) {
            if (c < 32 || c == 127) {
                fail("a control character in an answer", received);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzScratch::setUp();
    std::string store = FuzzScratch::getPath("store");
    std::filesystem::create_directories(store);
    kw::wv::ServiceSettings settings;
    settings.storeFolder = store;
    settings.sendmail = {"true"};
    settings.from = "service@localhost";
    settings.maxArchive = 6000;
    settings.clientLimit = 0;
    settings.senderLimit = 0;
    settings.recipientLimit = 0;
    settings.hourlyCap = 0;
    kw::wv::ServerSettings network;
    network.port = 0;
    network.threads = 2;
    network.workers = 2;
    network.perAddress = 0;
    network.idleSeconds = 2;
    network.headSeconds = 2;
    network.requestSeconds = 3;
    network.lingerSeconds = 1;
    service = new kw::wv::SubmissionService(settings);
    server = new kw::wv::SubmissionServer(*service, network, [](const std::string&) {});
    std::string error;
    if (!server->start(error)) {
        fail("the service did not start", error);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The service closes first, so each connection leaves its ports waiting a minute: the clients take turns over
    // the loopback network's addresses so that thousands a second find a free pair.
    static unsigned clients = 0;
    ++clients;
    char from[INET_ADDRSTRLEN];
    std::snprintf(from, sizeof from, "127.0.%u.%u", clients / 254 % 255, 1 + clients % 254);
    int connection = kw::test::connectTo(server->getPort(), from);
    if (connection < 0) {
        fail("the service takes no more connections", std::strerror(errno));
    }
    // The service may refuse before the client is done; what it took is what counts.
    kw::test::sendAll(connection, std::string(reinterpret_cast<const char*>(data), size));
    shutdown(connection, SHUT_WR);
    std::string received;
    char block[4096];
    for (;;) {
        ssize_t n = recv(connection, block, sizeof block, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            fail("the service neither answered nor closed the connection", received);
        }
        if (n <= 0) {
            break;
        }
        received.append(block, static_cast<size_t>(n));
    }
    close(connection);
    checkAnswers(received);
    // What was stored is of no further use here; the folder must not fill up over a long run.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(FuzzScratch::getPath("store"), ignored)) {
        std::filesystem::remove(entry.path(), ignored);
    }
    return 0;
}
