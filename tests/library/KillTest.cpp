// A save killed at any moment: the saver (a process of its own) installs a picture frame with its picture and takes
// it out again, saving after each, and is killed at random moments of a seeded sequence; after every kill a new
// start loads the library whole, and it is one of the two.
#include "tests/library/LibraryTestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace kw;
using namespace kw::wv;

namespace {

const int Kills = 100;
// The kills fall over a start and a few passes: a run this many times as long as one pass takes on this machine
// (at most the longest pass, so that a slow moment cannot make the test slow).
const int PassesPerRun = 3;
const std::chrono::milliseconds LongestPass(100);

class KillTest : public kw::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        writeReceivingLibrary();
        // The saver's own log would grow with every pass; it writes none.
        for (char** variable = environ; *variable != nullptr; ++variable) {
            if (std::string(*variable).rfind("KELPWIRE_LOG=", 0) != 0) {
                _environment.push_back(*variable);
            }
        }
        _environment.push_back(nullptr);
    }

    pid_t startSaver(const char* mode) {
        const std::string folder = library->workingDirectory.getText();
        const std::string archive = path("received.pfa");
        const char* arguments[] = {ZT_LIBRARY_SAVER, mode, folder.c_str(), archive.c_str(), ReceivedComment, nullptr};
        pid_t saver = 0;
        EXPECT_EQ(posix_spawn(&saver, ZT_LIBRARY_SAVER, nullptr, nullptr, const_cast<char**>(arguments),
                              _environment.data()),
                  0);
        return saver;
    }

    static int waitFor(pid_t saver) {
        int status = 0;
        while (waitpid(saver, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

    std::vector<char*> _environment;
};

TEST_F(KillTest, EveryKilledSaveLeavesTheOldOrTheNewLibrary) {
    bool whole = false;
    const std::vector<std::string> before = stateOnDisk(whole);
    ASSERT_TRUE(whole);
    // Three passes there and back again, the quickest of them the measure of one.
    std::vector<std::string> after;
    auto pass = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        const auto started = std::chrono::steady_clock::now();
        const int status = waitFor(startSaver("once"));
        pass = std::min(pass, std::chrono::steady_clock::now() - started);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (i == 0) {
            after = stateOnDisk(whole);
            ASSERT_EQ(after.size(), before.size() + 2);
        }
        EXPECT_EQ(stateOnDisk(whole), i % 2 == 0 ? after : before);
        ASSERT_TRUE(whole);
    }
    pass = std::min<std::chrono::steady_clock::duration>(pass, LongestPass);

    std::mt19937 random(23);
    std::uniform_int_distribution<long long> moment(
        0, PassesPerRun * std::chrono::duration_cast<std::chrono::microseconds>(pass).count());
    int saved = 0;
    for (int kill = 1; kill <= Kills; ++kill) {
        const pid_t saver = startSaver("loop");
        usleep(static_cast<useconds_t>(moment(random)));
        ::kill(saver, SIGKILL);
        const int status = waitFor(saver);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself before kill " << kill;

        const std::vector<std::string> state = stateOnDisk(whole);
        ASSERT_TRUE(whole) << "kill " << kill << "\n" << log();
        ASSERT_TRUE(state == before || state == after) << "kill " << kill << ": " << ::testing::PrintToString(state);
        saved += state == after ? 1 : 0;
    }
    // Kills in both states show that they fell into the saves, not only before them.
    EXPECT_GT(saved, 0);
    EXPECT_LT(saved, Kills);
}

} // namespace
