/*
 * Hands a picture frame to the desktop's mail program as a message with the frame's file attached.
 * handToMailProgram builds the message, saves the frame under the message's attachment name in a
 * folder of its own, runs xdg-email on it and turns the end of that run, through outcomeOf, into a
 * MailOutcome. The wait for xdg-email is bounded, and one still running by then counts as success.
 * The folder stays behind after a hand-over and is removed after a failure.
 */
#include "linux/MailHandOff.h"

#include "description/PictureFrameDescription.h"
#include "foundation/Util.h"
#include "mail/MailMessage.h"
#include "mail/MailRequest.h"
#include "mail/PictureFrameFile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kw::wv {

namespace {

namespace fs = std::filesystem;

const char XdgEmail[] = "xdg-email";

// How a run of xdg-email went.
struct Run {
    enum Kind { Exited, Signalled, NotFound, NotStarted, StillRunning };
    Kind kind = NotStarted;
    int value = 0; // the exit status, the signal or the errno of the start
};

// Reaps a child that outlived the wait, so that it leaves no zombie behind when it ends.
void reapLater(pid_t child) {
    // The thread holds only the process id, by value, so it may outlive its caller; waitpid blocks
    // in it until the child ends.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

Run awaitChild(pid_t child, int waitMilliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    Run run;
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child runs, so each round looks once and then sleeps 20 ms.
        // The look comes before the deadline test: even a wait of 0 ms notices a child that has
        // already ended.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            run.kind = WIFEXITED(status) ? Run::Exited : Run::Signalled;
            run.value = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status);
            return run;
        }
        if (done < 0 && errno != EINTR) {
            // Someone else reaped it (a program that ignores SIGCHLD): it ran, and nobody can say more.
            Util::printf("Couldn't wait for %s (%s)\n", XdgEmail, std::strerror(errno));
            // value stays 0, which outcomeOf takes as handed over.
            run.kind = Run::Exited;
            return run;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            reapLater(child);
            run.kind = Run::StillRunning;
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Starts xdg-email from the PATH with the arguments as they are, no shell between, its input from /dev/null.
Run runXdgEmail(const std::vector<std::string>& arguments, int waitMilliseconds) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(XdgEmail));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    // posix_spawnp returns the error number rather than setting errno. ENOENT is kept apart
    // because outcomeOf answers it with NoMailProgram instead of Failed.
    const int started = posix_spawnp(&child, XdgEmail, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Run run;
    if (started != 0) {
        run.kind = started == ENOENT ? Run::NotFound : Run::NotStarted;
        run.value = started;
        return run;
    }
    return awaitChild(child, waitMilliseconds);
}

// The private folder for one message's attachment: readable by the user alone, named so that none is reused.
bool makePrivateFolder(const MailHandOffSettings& settings, std::string& folder, String& errorMessage) {
    std::string root = settings.temporaryRoot.getText();
    if (root.empty()) {
        const char* variable = std::getenv("TMPDIR");
        // A relative TMPDIR is passed over, since the attachment's path would then depend on the
        // current directory of whichever program reads it.
        root = variable != nullptr && variable[0] == '/' ? variable : "/tmp";
    }
    std::string pattern = (fs::path(root) / "zintaro-mail-XXXXXX").string();
    // mkdtemp writes the real name over the X characters in pattern, so it needs the string's own
    // buffer; folder is set only after success.
    if (mkdtemp(pattern.data()) == nullptr) {
        Util::printf("Couldn't make a folder in %s (%s)\n", root.c_str(), std::strerror(errno));
        errorMessage.format("Couldn't make a folder for the picture frame's file in %s: %s.", root.c_str(),
                            std::strerror(errno));
        return false;
    }
    folder = pattern;
    return true;
}

void removeFolder(const std::string& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

MailOutcome outcomeOf(const Run& run, String& errorMessage) {
    switch (run.kind) {
    case Run::Exited:
        return xdgEmailOutcome(run.value, errorMessage);
    // xdg-email may stay until the mail program is closed, so outlasting the wait is no failure.
    case Run::StillRunning:
        Util::printf("%s is still running: the mail program has the message\n", XdgEmail);
        return MailOutcome::Handed;
    case Run::Signalled:
        errorMessage.format("xdg-email ended before it handed the message over (signal %d).", run.value);
        return MailOutcome::Failed;
    case Run::NotFound:
        errorMessage = "There is no xdg-email on this computer, which hands messages to the desktop's mail program "
                       "(it comes with xdg-utils).";
        return MailOutcome::NoMailProgram;
    // NotStarted is what is left here, and its value is the error number from posix_spawnp.
    default:
        errorMessage.format("xdg-email could not be started: %s.", std::strerror(run.value));
        return MailOutcome::Failed;
    }
}

std::string withoutControlCharacters(const char* text) {
    std::string out(text);
    for (char& c : out) {
        // The cast matters where char is signed: the bytes of a UTF-8 letter beyond ASCII would be
        // negative, below 0x20, and turn into spaces.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = ' ';
        }
    }
    return out;
}

} // namespace

// Writes one recipient as a mail header does, the name quoted and the address in angle brackets:
// the name Ann "Bee" comes out as "Ann \"Bee\"". Control characters become spaces first, which
// keeps it on one line. The argument starts with a quote or an angle bracket, never with a dash,
// so it is not taken for an option.
std::string recipientArgument(const String& name, const String& address) {
    const std::string plainName = withoutControlCharacters(name.getText());
    const std::string angleAddress = "<" + withoutControlCharacters(address.getText()) + ">";
    if (plainName.empty()) {
        return angleAddress;
    }
    std::string quoted = "\"";
    for (char c : plainName) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\" " + angleAddress;
}

std::vector<std::string> xdgEmailArguments(const MailMessage& message, const String& attachment) {
    std::string text = message.text.getText();
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        // Erasing the CR leaves the LF at the same index, and the search goes on from there: a,
        // CR, LF, b becomes a, LF, b. A CR without an LF stays.
        text.erase(at, 1);
    }
    std::vector<std::string> arguments = {"--utf8",    "--attach", attachment.getText(), "--subject",
                                          message.subject.getText(), "--body", text};
    for (int i = 0; i < message.recipientEmails.getCount(); ++i) {
        // The list of names may be shorter than that of the addresses; a missing name gives the
        // address alone in its brackets.
        const String name = i < message.recipientNames.getCount() ? message.recipientNames[i] : String();
        arguments.push_back(recipientArgument(name, message.recipientEmails[i]));
    }
    return arguments;
}

// Statuses 3 and 4 concern the desktop's mail program and give NoMailProgram; every other one but
// 0 gives Failed. For 0 reason is left alone.
MailOutcome xdgEmailOutcome(int exitStatus, String& reason) {
    switch (exitStatus) {
    case 0:
        return MailOutcome::Handed;
    case 3:
        reason = "No mail program is set up on this desktop to write the message in.";
        return MailOutcome::NoMailProgram;
    case 4:
        reason = "The desktop's mail program could not open the message.";
        return MailOutcome::NoMailProgram;
    case 1:
        reason = "xdg-email did not understand the message it was given (exit status 1).";
        return MailOutcome::Failed;
    case 2:
    case 5:
        reason.format("The mail program could not be given the picture frame's file (xdg-email exit status %d).",
                      exitStatus);
        return MailOutcome::Failed;
    default:
        reason.format("xdg-email failed (exit status %d).", exitStatus);
        return MailOutcome::Failed;
    }
}

MailOutcome handToMailProgram(const String& workingDirectory, const PictureFrameDescription& instance,
                              const PictureFrameDescription* frameClass, const MailRequest& request,
                              String& errorMessage, const MailHandOffSettings& settings) {
    MailMessage message;
    MailMessage::build(request, instance.getComment(), message);
    std::string folder;
    if (!makePrivateFolder(settings, folder, errorMessage)) {
        return MailOutcome::Failed;
    }
    // The folder is new for each message, so the file can carry the plain attachment name without
    // clashing with an earlier one.
    const String attachment((fs::path(folder) / message.attachmentName.getText()).string().c_str());
    if (!savePictureFrame(workingDirectory, instance, frameClass, attachment, errorMessage)) {
        removeFolder(folder);
        return MailOutcome::Failed;
    }
    const Run run = runXdgEmail(xdgEmailArguments(message, attachment), settings.waitMilliseconds);
    Util::printf("%s answered %d (%d)\n", XdgEmail, run.value, static_cast<int>(run.kind));
    const MailOutcome outcome = outcomeOf(run, errorMessage);
    // After a hand-over the mail program may not have read the attachment yet, as its window can
    // still be open for the user to write in, so the folder has to stay.
    if (outcome != MailOutcome::Handed) {
        removeFolder(folder);
    }
    return outcome;
}

} // namespace kw::wv
