// zt_submission_service as a process, as it runs on a machine: what its mail program is handed, how SIGTERM ends
// it with a submission in flight, and its command line.
#include "tests/submission-service/LoopbackClient.h"
#include "tests/submission-service/SubmissionFixture.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kw {
namespace wv {
namespace {

using kw::test::readFile;
using Clock = std::chrono::steady_clock;

// Waits (polling, at most ten seconds) until ready() holds.
template <class Ready> bool waitFor(Ready ready) {
    for (Clock::time_point end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
        if (ready()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

class ServiceProgramTest : public kw::test::SubmissionFixture {
protected:
    ServiceProgramTest() : SubmissionFixture("zt-program", 5000) {}

    void TearDown() override {
        // After a failed check the service may still run, with a mail program hanging: SIGTERM ends both.
        if (_service > 0) {
            kill(_service, SIGTERM);
            if (exitStatus() < 0 && _service > 0) {
                kill(_service, SIGKILL);
                waitpid(_service, nullptr, 0);
            }
        }
        if (_client.joinable()) {
            _client.join(); // once the service is gone, whatever the test's end
        }
        SubmissionFixture::TearDown();
    }

    // The first file of the kind in the folder, waited for.
    std::string firstFile(const char* folder, const std::string& extension) {
        EXPECT_TRUE(waitFor([&] { return !filesIn(path(folder), extension).empty(); }));
        auto files = filesIn(path(folder), extension);
        return files.empty() ? "" : files[0].string();
    }

    // Starts the service with the stand-in for sendmail and the given options; its log goes to "service.log".
    // The process holds an extra open file, as a service started by another program may: it must not reach the
    // mail program.
    int start(std::vector<std::string> options) {
        std::vector<std::string> command = {ZT_SERVICE_PROGRAM, "--store", path("store"), "--port", "0",
                                            "--port-file", path("port"), "--sendmail",
                                            std::string(ZT_SENDMAIL_STAND_IN) + " -t -i"};
        command.insert(command.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& word : command) {
            argv.push_back(&word[0]);
        }
        argv.push_back(nullptr);
        int inherited = open(path("store").c_str(), O_RDONLY | O_DIRECTORY);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, path("service.log").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(0, posix_spawn(&_service, argv[0], &actions, nullptr, argv.data(), environ));
        posix_spawn_file_actions_destroy(&actions);
        close(inherited);
        EXPECT_TRUE(waitFor([&] { return !readFile(path("port")).empty(); })) << readFile(path("service.log"));
        return std::atoi(readFile(path("port")).c_str());
    }

    // The service's exit status once it has ended (at most ten seconds), or -1.
    int exitStatus() {
        int status = 0;
        bool ended = waitFor([&] { return waitpid(_service, &status, WNOHANG) == _service; });
        _service = ended ? 0 : _service;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t _service = 0;
    std::thread _client;
    std::string _answer = "none";
};

TEST_F(ServiceProgramTest, TheMailProgramGetsItsInputAndOutputAndNothingElseOfTheService) {
    setenv("ZT_SENDMAIL_HANG", "1", 1);
    int port = start({"--mail-time", "60"});
    int idle = kw::test::connectTo(port); // a client the service holds open meanwhile
    _client = std::thread([this, port] { submit(port); });
    std::string mailer = "/proc/" + std::to_string(std::atoi(readFile(firstFile("mails", ".pid")).c_str()));
    // The stand-in's shell writes its id and then becomes the hanging program, with what it was given.
    ASSERT_TRUE(waitFor([&] { return readFile(mailer + "/comm") == "sleep\n"; }));
    std::vector<std::string> open;
    for (const auto& entry : std::filesystem::directory_iterator(mailer + "/fd")) {
        open.push_back(entry.path().filename().string() + " " + std::filesystem::read_symlink(entry.path()).string());
    }
    std::sort(open.begin(), open.end());
    ASSERT_EQ(3u, open.size()) << ::testing::PrintToString(open);
    EXPECT_EQ(0u, open[0].find("0 pipe:"));
    EXPECT_EQ(0u, open[1].find("1 pipe:"));
    EXPECT_EQ(open[1].substr(2), open[2].substr(2)) << "what it prints goes to one pipe";
    EXPECT_NE(open[0].substr(2), open[1].substr(2));
    // It leads a process group of its own, which is what the service kills when it overstays.
    std::istringstream stat(readFile(mailer + "/stat").substr(readFile(mailer + "/stat").rfind(')') + 2));
    std::string state, parent, group;
    stat >> state >> parent >> group;
    EXPECT_EQ(mailer.substr(6), group);
    kill(_service, SIGTERM);
    EXPECT_EQ(0, exitStatus());
    close(idle);
}

TEST_F(ServiceProgramTest, SigtermAnswersTheSubmissionInFlightKeepsItsArchiveAndFreesThePort) {
    setenv("ZT_SENDMAIL_HANG", "1", 1);
    int port = start({"--mail-time", "60"});
    _client = std::thread([this, port] { _answer = submit(port); });
    pid_t mailer = std::atoi(readFile(firstFile("mails", ".pid")).c_str());
    ASSERT_GT(mailer, 0);
    kill(_service, SIGTERM);
    EXPECT_EQ(0, exitStatus());
    _client.join();
    EXPECT_EQ(" could not mail the picture frame\n", _answer);
    EXPECT_EQ(1u, filesIn(path("store"), ".pfa").size());
    EXPECT_TRUE(kill(mailer, 0) != 0 && errno == ESRCH) << "the mail program outlived the service";
    std::string log = readFile(path("service.log"));
    EXPECT_NE(std::string::npos, log.find("was killed as the service stopped")) << log;
    EXPECT_NE(std::string::npos, log.find("stopped\n")) << log;
    // Nothing of the service listens on the port any more (no child kept the listening socket): a connection is
    // refused at once. The port itself is an ephemeral one, so another program's outgoing connection may take it in
    // the meantime; whether it could be bound again says nothing of the service.
    int caller = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    EXPECT_NE(0, connect(caller, reinterpret_cast<sockaddr*>(&at), sizeof at));
    EXPECT_EQ(ECONNREFUSED, errno) << std::strerror(errno);
    close(caller);
}

TEST_F(ServiceProgramTest, TellsItsOptionsAndRefusesWrongOnes) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string says;
    } cases[] = {
        {{"--help"}, 0, "--client-limit N"},
        {{"--store", "/nonexistent"}, 2, "--store must name an existing folder"},
        {{"--store", "."}, 2, "--from is not a plain mailbox address"},
        {{"--store", ".", "--port", "70000"}, 2, "not a fitting number for --port"},
        {{"--store", ".", "--bogus", "1"}, 2, "unknown option --bogus"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> command = {ZT_SERVICE_PROGRAM};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        if (c.says.find("--from") != std::string::npos) {
            command.insert(command.end(), {"--from", "a(b)@host.de"});
        }
        std::string line;
        for (const std::string& word : command) {
            line += "'" + word + "' ";
        }
        std::string output = path("output");
        int status = std::system((line + ">" + output + " 2>&1").c_str());
        EXPECT_EQ(c.status, WEXITSTATUS(status)) << line;
        EXPECT_NE(std::string::npos, readFile(output).find(c.says)) << line << readFile(output);
    }
}

} // namespace
} // namespace wv
} // namespace kw
