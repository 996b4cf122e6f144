/*
 * Keeps the settings in a map that is read from the file once, at construction, and written back
 * whole by each write, and reaches the desktop by running other programs. The typed readers and
 * writers go through read and write, which address the map by the joined key and name. Messages
 * and questions are printed on the terminal first and then shown through showDialog, whose exit
 * status is the answer. Processes are started in runProgram alone.
 */
#include "linux/LinuxServices.h"

#include "foundation/Util.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kw::wv {

namespace {

namespace fs = std::filesystem;

// Values may hold any text; a line end or a backslash in one is written as \n or \\.
std::string escaped(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string unescaped(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end is kept as it is; before a character other than n it is
        // dropped and that character kept.
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
            out += value[i] == 'n' ? '\n' : value[i];
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string fullName(const String& key, const String& name) {
    return std::string(key.getText()) + "\\" + name.getText();
}

std::string findProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;
        std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::string();
}

// Runs the program with the arguments (no shell). Waited for: its exit status, or -1 when it did not run; not
// waited for: 0 once it has started, -1 when it could not.
int runProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait) {
    // argv points into program and arguments, which therefore have to outlive it; execv wants the
    // list ended by a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Buffered text goes out first, so that a line already printed is seen before a dialog holds
    // this process up.
    std::fflush(nullptr);
    if (wait) {
        pid_t child = fork();
        if (child < 0) return -1;
        if (child == 0) {
            execv(program.c_str(), argv.data());
            // _exit leaves alone the exit handlers and stdio buffers the child copied from its
            // parent.
            _exit(127);
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Not waited for: the program runs as a grandchild the system adopts, so that no ended child stays behind in a
    // long run (the configuration tool's), and a pipe closed by the exec tells whether it started at all.
    int started[2];
    // O_CLOEXEC makes a successful exec close the writing end, which the parent reads as an end of
    // file; a failure sends one byte instead.
    if (pipe2(started, O_CLOEXEC) != 0) return -1;
    pid_t child = fork();
    if (child < 0) {
        close(started[0]);
        close(started[1]);
        return -1;
    }
    if (child == 0) {
        close(started[0]);
        const pid_t program = fork();
        if (program > 0) _exit(0);
        // Here program is the process id from the inner fork, so the path comes from argv[0]. The
        // lines below run when the exec or that fork has failed.
        if (program == 0) execv(argv[0], argv.data());
        const char failed = 1;
        (void)!write(started[1], &failed, 1);
        _exit(127);
    }
    // The parent's own writing end has to be closed before the read, which would otherwise never
    // see the end of file.
    close(started[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    char failed = 0;
    ssize_t told = 0;
    while ((told = read(started[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    close(started[0]);
    return told == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

// A dialog on the desktop: zenity's when it is there, else xmessage's. The exit status of the dialog (0 for OK
// or Yes), or -1 when there is neither.
int showDialog(const String& text, const String& caption, bool question) {
    std::string zenity = findProgram("zenity");
    if (!zenity.empty()) {
        return runProgram(zenity, {question ? "--question" : "--info", std::string("--title=") + caption.getText(),
                                   "--no-markup", std::string("--text=") + text.getText()},
                          true);
    }
    std::string xmessage = findProgram("xmessage");
    if (!xmessage.empty()) {
        // The buttons carry the exit statuses, 0 for Yes and 1 for No, so that both dialogs answer
        // alike.
        return runProgram(xmessage,
                          {"-center", "-title", caption.getText(), "-buttons", question ? "Yes:0,No:1" : "OK:0",
                           "-default", question ? "Yes" : "OK", text.getText()},
                          true);
    }
    return -1;
}

} // namespace

LinuxServices::LinuxServices(const String& settingsFile, bool desktop, const String& guideFile)
    : _file(settingsFile.getText()), _desktop(desktop), _guide(guideFile) {
    load();
}

void LinuxServices::load() {
    std::ifstream in(_file);
    std::string line;
    while (std::getline(in, line)) {
        // The first = ends the name, so a value may hold more of them: a\b=c=d gives a\b the value
        // c=d.
        size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        _values[line.substr(0, equals)] = unescaped(line.substr(equals + 1));
    }
}

bool LinuxServices::read(const String& key, const String& name, std::string& value) const {
    auto found = _values.find(fullName(key, name));
    if (found == _values.end()) return false;
    value = found->second;
    return true;
}

bool LinuxServices::write(const String& key, const String& name, const std::string& value) {
    const std::string full = fullName(key, name);
    // A name is a line's first part up to '='.
    if (full.find_first_of("=\n") != std::string::npos) return false;
    _values[full] = value;
    std::string bytes = "# Zintaro's settings\n";
    for (const auto& [entry, text] : _values) bytes += entry + "=" + escaped(text) + "\n";
    std::error_code ignored;
    fs::create_directories(fs::path(_file).parent_path(), ignored);
    const String temporary((_file + ".tmp").c_str());
    if (!writeFile(temporary, bytes)) return false;
    if (!replaceFile(temporary, String(_file.c_str()))) {
        Util::deleteFile(Path(temporary));
        return false;
    }
    return true;
}

bool LinuxServices::readFlag(const String& key, const String& name, bool& out) {
    uint32_t number = 0;
    if (!readNumber(key, name, number)) return false;
    out = number != 0;
    return true;
}

bool LinuxServices::readNumber(const String& key, const String& name, uint32_t& out) {
    std::string value;
    if (!read(key, name, value) || value.empty()) return false;
    // strtoul sets errno on overflow but does not clear it on success.
    errno = 0;
    char* end = nullptr;
    unsigned long number = std::strtoul(value.c_str(), &end, 10);
    // strtoul would wrap a negative number and stop quietly at the first character that is no
    // digit, so -1 and 12x are both refused; the last test keeps the value within 32 bits where
    // unsigned long is wider.
    if (errno != 0 || *end != '\0' || value[0] == '-' || number > 0xffffffffUL) return false;
    out = static_cast<uint32_t>(number);
    return true;
}

bool LinuxServices::writeNumber(const String& key, const String& name, uint32_t value) {
    return write(key, name, std::to_string(value));
}

bool LinuxServices::readText(const String& key, const String& name, String& out) {
    std::string value;
    if (!read(key, name, value)) return false;
    out.setText(value.c_str());
    return true;
}

bool LinuxServices::writeText(const String& key, const String& name, const String& value) {
    return write(key, name, value.getText());
}

void LinuxServices::showInformation(const String& text, const String& caption) {
    std::printf("%s: %s\n", caption.getText(), text.getText());
    if (_desktop) showDialog(text, caption, false);
}

bool LinuxServices::askYesNo(const String& text, const String& caption) {
    std::printf("%s: %s\n", caption.getText(), text.getText());
    if (_desktop) {
        int answer = showDialog(text, caption, true);
        // A negative status means that no dialog gave an answer, and the question falls back to
        // the terminal.
        if (answer >= 0) return answer == 0;
    }
    // With nobody at a terminal the answer is No, as it is for an empty line or the end of input.
    if (!isatty(STDIN_FILENO)) return false;
    std::printf("[y/N] ");
    std::fflush(stdout);
    std::string answer;
    std::getline(std::cin, answer);
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

bool LinuxServices::openAddress(const String& address) {
    std::string opener = findProgram("xdg-open");
    // True tells only that xdg-open started; whether it opened the address is not waited for.
    return !opener.empty() && runProgram(opener, {address.getText()}, false) == 0;
}

} // namespace kw::wv
