#include "tools/submission-service/Sendmail.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kw {
namespace wv {

namespace {

using Clock = std::chrono::steady_clock;

// How often a running command is checked against its time and the service's stop.
const int CheckMilliseconds = 50;
// What the command prints is kept up to this length, for the log.
const size_t MaxOutput = 512;
// A command that has read the whole mail may be queueing it: it gets this much longer to say so with its exit
// status, as killing it then could leave a mail that went out reported as failed, and sent again on a retry.
const int TakenGraceSeconds = 5;

struct Descriptor {
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
    int fd;
};

class Pipe {
public:
    Pipe() { _ok = pipe2(_ends, O_CLOEXEC) == 0; }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    bool isOpen() const { return _ok; }
    int end(int which) const { return _ends[which]; }
    void closeEnd(int which) {
        if (_ok && _ends[which] >= 0) {
            close(_ends[which]);
            _ends[which] = -1;
        }
    }

private:
    int _ends[2] = {-1, -1};
    bool _ok;
};

// The child starts in a process group of its own (so that whatever it starts can be killed with it), with every
// signal at its default and none blocked, whatever the service had set up for its own threads.
pid_t spawn(const std::vector<std::string>& command, const Pipe& input, const Pipe& output, int& failure) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.end(0), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.end(1), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.end(1), STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    failure = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failure == 0 ? child : -1;
}

// Keeps the start of what the command printed; closes the pipe at its end.
void readOutput(Pipe& output, std::string& printed) {
    char block[256];
    ssize_t n;
    while (output.end(0) >= 0 && (n = read(output.end(0), block, sizeof block)) != 0) {
        if (n < 0) {
            return;
        }
        if (printed.size() < MaxOutput) {
            printed.append(block, std::min(static_cast<size_t>(n), MaxOutput - printed.size()));
        }
    }
    output.closeEnd(0);
}

std::string firstLine(const std::string& output) {
    std::string line = output.substr(0, output.find('\n'));
    return line.empty() ? "" : ": " + line;
}

} // namespace

bool sendMail(const std::vector<std::string>& command, const std::string& mail, int seconds,
              const std::atomic<bool>& stop, std::string& error) {
    if (command.empty()) {
        error = "no sendmail command";
        return false;
    }
    Pipe input;
    Pipe output;
    if (!input.isOpen() || !output.isOpen()) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    int failure = 0;
    pid_t child = spawn(command, input, output, failure);
    // The service keeps a reading end of the mail's pipe too: it does not hold back the command's end of input,
    // and tells how much of the mail the command has not read yet.
    output.closeEnd(1);
    if (child < 0) {
        error = command[0] + ": " + std::strerror(failure);
        return false;
    }
    // A command that stops reading early must not end the service through SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    fcntl(input.end(1), F_SETFL, O_NONBLOCK);
    fcntl(output.end(0), F_SETFL, O_NONBLOCK);

    // The child's end shows up in the poll, where the system offers it; otherwise the next check sees it.
    Descriptor exitWatch(pidfd_open(child, 0));
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    size_t written = 0;
    std::string printed;
    int status = 0;
    bool overran = false;
    while (waitpid(child, &status, WNOHANG) != child) {
        Clock::time_point now = Clock::now();
        if (written == mail.size()) {
            input.closeEnd(1);
        }
        int unread = 0;
        bool taken = written == mail.size() && ioctl(input.end(0), FIONREAD, &unread) == 0 && unread == 0;
        overran = now >= deadline;
        if ((overran && !(taken && now < deadline + std::chrono::seconds(TakenGraceSeconds))) || stop) {
            kill(-child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            // It may have ended just before the kill: its own status says whether it took the mail.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && taken) {
                break;
            }
            error = command[0] + (stop ? " was killed as the service stopped"
                                  : taken ? " took the whole mail but did not finish within " +
                                                std::to_string(seconds + TakenGraceSeconds) +
                                                " s and was killed; it may have gone out"
                                          : " did not finish within " + std::to_string(seconds) + " s and was killed");
            return false;
        }
        pollfd watched[3] = {{exitWatch.fd, POLLIN, 0}, {output.end(0), POLLIN, 0}, {written < mail.size() ? input.end(1) : -1, POLLOUT, 0}};
        poll(watched, 3, CheckMilliseconds);
        if (watched[2].revents != 0) {
            ssize_t n = write(input.end(1), mail.data() + written, mail.size() - written);
            if (n > 0) {
                written += static_cast<size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                input.closeEnd(1); // it stopped reading; its exit status tells the rest
            }
        }
        if (watched[1].revents != 0) {
            readOutput(output, printed);
        }
    }
    readOutput(output, printed);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = command[0] + " failed (" +
                (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                   : "signal " + std::to_string(WTERMSIG(status))) +
                ")" + firstLine(printed);
        return false;
    }
    if (written < mail.size()) {
        error = command[0] + " did not take the whole mail" + firstLine(printed);
        return false;
    }
    error = overran ? command[0] + " took the mail but finished only after its " + std::to_string(seconds) + " s"
                    : "";
    return true;
}

} // namespace wv
} // namespace kw
