#include "tools/submission-service/Sendmail.h"

#include <cerrno>
#include <cstring>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kw {
namespace wv {

bool sendMail(const std::vector<std::string>& command, const std::string& mail, std::string& error) {
    if (command.empty()) {
        error = "no sendmail command";
        return false;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child;
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    if (spawned != 0) {
        close(pipeEnds[1]);
        error = command[0] + ": " + std::strerror(spawned);
        return false;
    }
    // A command that stops reading early must not end the service through SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    while (written < mail.size()) {
        ssize_t n = write(pipeEnds[1], mail.data() + written, mail.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<size_t>(n);
    }
    close(pipeEnds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = command[0] + " failed";
        return false;
    }
    if (written < mail.size()) {
        error = command[0] + " did not take the whole mail";
        return false;
    }
    return true;
}

} // namespace wv
} // namespace kw
