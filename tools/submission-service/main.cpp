// zt_submission_service: receives picture frame submissions over HTTP, stores each archive durably and mails it
// through the machine's sendmail interface. Runs until SIGTERM or SIGINT; one line per request on standard
// error. See the README's section on the submission service.
#include "tools/submission-service/MailboxAddress.h"
#include "tools/submission-service/SubmissionServer.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/close_range.h>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using kw::wv::ServerSettings;
using kw::wv::ServiceSettings;

namespace {

// Printed whole to standard output for --help and to standard error after a wrong command line.
// The values in parentheses repeat the defaults of the settings by hand, so a changed default must
// be changed here too: 4194304, for instance, is maxArchive's 4 << 20.
const char Usage[] =
    "usage: zt_submission_service --store FOLDER [option ...]\n"
    "Receives picture frames the program mails (POST /submitPictureFrame.php), keeps each archive in FOLDER and\n"
    "mails it with the sendmail command; answers SUCCESS only once both are done. Logs one line per request on\n"
    "standard error; SIGTERM or SIGINT ends it within a second.\n"
    "\n"
    "  --store FOLDER          where the received archives are kept (must exist and be writable)\n"
    "  --address ADDRESS       the address to listen on (127.0.0.1; an IPv6 one too)\n"
    "  --port PORT             the port (80; 0 takes a free one)\n"
    "  --port-file FILE        writes the port it listens on to FILE\n"
    "  --sendmail \"COMMAND\"    the mail program and its arguments (\"/usr/sbin/sendmail -t -i\")\n"
    "  --from ADDRESS          the address the mails come from (zintaro@localhost)\n"
    "  --max-archive BYTES     the largest archive taken (4194304)\n"
    "  --mail-time SECONDS     the mail program is killed after this long (20)\n"
    "  --client-limit N        submissions one client may have mailed in any hour (20; 0: no limit); a client\n"
    "                          is an IPv4 address or an IPv6 /64 network\n"
    "  --sender-limit N        submissions from one sender address mailed in any hour (20; 0: no limit)\n"
    "  --recipient-limit N     submissions to one recipient address mailed in any hour (10; 0: no limit)\n"
    "  --hourly-cap N          mails the whole service may send in any hour, an emergency brake (20000;\n"
    "                          0: no limit)\n"
    "  --timeout SECONDS       a client that sends or reads nothing for this long is dropped (10)\n"
    "  --head-time SECONDS     the longest a request's head may take to arrive whole (5)\n"
    "  --request-time SECONDS  the longest a request may take to arrive, head and body (120)\n"
    "  --queue-time SECONDS    a submission waiting longer for a worker is told the service is busy (5)\n"
    "  --linger SECONDS        after a refusal, what the client still sends is read and dropped this long (2)\n"
    "  --threads N             event loops reading and answering requests (2)\n"
    "  --workers N             submissions stored and mailed at once (4 per processor, at least 8)\n"
    "  --connections N         open connections in all (4096); when all are taken, a new client takes the\n"
    "                          place of a connection still arriving from the client that holds the most\n"
    "  --per-address N         open connections from one client (16; 0: no limit)\n"
    "  --memory MB             request bodies and their mails held at once, in MiB (512)\n"
    "  --proxy ADDRESS         a reverse proxy in front: for its connections alone the client is the last\n"
    "                          address of X-Forwarded-For, which must be an IP address\n"
    "  --help                  shows this\n";

std::mutex logMutex;

// Called from the main thread and handed to the server as its log. The time is in UTC, and its 20
// characters and the closing zero fit the buffer. The lock spans the write and the flush, so that
// lines of different threads don't mix and each is out before the next begins.
void logLine(const std::string& line) {
    std::time_t now = std::time(nullptr);
    std::tm parts;
    gmtime_r(&now, &parts);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &parts);
    std::lock_guard<std::mutex> lock(logMutex);
    std::fprintf(stderr, "%s %s\n", time, line.c_str());
    std::fflush(stderr);
}

// Splits at white space alone; quotes mean nothing, so "/usr/sbin/sendmail -t -i" gives three
// words, and a path with a space in it comes apart. Empty or blank text gives an empty list, which
// main refuses for --sendmail.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

using Setter = std::function<bool(const std::string&)>;

// Takes any text, even an empty one; what must not be empty is checked in main. The setter keeps a
// reference, so the target has to outlive it.
Setter textInto(std::string& target) {
    return [&target](const std::string& value) {
        target = value;
        return true;
    };
}

// A whole number up to max, times scale.
template <class T> Setter numberInto(T& target, unsigned long long max, unsigned long long scale = 1) {
    return [&target, max, scale](const std::string& value) {
        // Only digits pass, since std::stoull by itself would skip leading blanks and take a minus
        // sign, wrapping the number round. At most 12 digits keep it from overflowing and
        // throwing. A refused value leaves the target as it was.
        if (value.empty() || value.size() > 12 || value.find_first_not_of("0123456789") != std::string::npos ||
            std::stoull(value) > max) {
            return false;
        }
        // The limit holds for the number as typed, before scaling: --memory 512 is checked against
        // 1048576 and stored as 512 * 1048576 = 536870912 bytes.
        target = static_cast<T>(std::stoull(value) * scale);
        return true;
    };
}

// What parse fills in. An option that isn't given keeps the default its settings begin with; the
// store folder has none, so main insists on it.
struct Options {
    ServiceSettings service;
    ServerSettings server;
    std::string portFile;
};

// Fills options from the command line; "" when it is complete, otherwise what is wrong with it.
std::string parse(int argc, char** argv, Options& options) {
    ServiceSettings& service = options.service;
    ServerSettings& server = options.server;
    // The ceiling for the hourly numbers; it fits a 32-bit unsigned, so the cast in numberInto
    // loses nothing.
    const unsigned long long Many = 1000000000;
    // Each setter writes straight into options through a reference; the map lives no longer than
    // this call. An option given twice keeps its last value.
    std::map<std::string, Setter> setters = {
        {"--store", textInto(service.storeFolder)},
        {"--address", textInto(server.address)},
        {"--port", numberInto(server.port, 65535)},
        {"--port-file", textInto(options.portFile)},
        {"--sendmail",
         [&service](const std::string& value) {
             service.sendmail = words(value);
             return true;
         }},
        {"--from", textInto(service.from)},
        {"--max-archive", numberInto(service.maxArchive, 1ull << 30)},
        {"--mail-time", numberInto(service.mailSeconds, 3600)},
        {"--client-limit", numberInto(service.clientLimit, Many)},
        {"--sender-limit", numberInto(service.senderLimit, Many)},
        {"--recipient-limit", numberInto(service.recipientLimit, Many)},
        {"--hourly-cap", numberInto(service.hourlyCap, Many)},
        {"--timeout", numberInto(server.idleSeconds, 3600)},
        {"--head-time", numberInto(server.headSeconds, 3600)},
        {"--linger", numberInto(server.lingerSeconds, 3600)},
        {"--request-time", numberInto(server.requestSeconds, 86400)},
        {"--queue-time", numberInto(server.queueSeconds, 3600)},
        {"--threads", numberInto(server.threads, 256)},
        {"--workers", numberInto(server.workers, 1024)},
        {"--connections", numberInto(server.connections, 1000000)},
        {"--per-address", numberInto(server.perAddress, 1000000)},
        {"--memory", numberInto(server.memoryBudget, 1 << 20, 1 << 20)},
        {"--proxy", textInto(server.proxy)},
    };
    // Options and values come strictly in pairs: whatever follows an option is its value, even if
    // it begins with dashes. The first mistake ends the parsing, with the earlier options already
    // set.
    for (int i = 1; i < argc; i += 2) {
        auto setter = setters.find(argv[i]);
        if (setter == setters.end()) {
            return std::string("unknown option ") + argv[i];
        }
        if (i + 1 >= argc) {
            return std::string("no value for ") + argv[i];
        }
        if (!setter->second(argv[i + 1])) {
            return std::string("not a fitting number for ") + argv[i] + ": " + argv[i + 1];
        }
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    // Looked for ahead of parse, which expects a value after every option and does not know
    // --help. It wins wherever it stands, even beside wrong options.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
    }
    Options options;
    std::string wrong = parse(argc, argv, options);
    struct stat folder;
    // Each check runs only while wrong is empty, so the first mistake is the one reported. stat
    // follows links, so a link to a folder will do.
    if (wrong.empty() && (options.service.storeFolder.empty() || stat(options.service.storeFolder.c_str(), &folder) != 0 ||
                          !S_ISDIR(folder.st_mode) || access(options.service.storeFolder.c_str(), W_OK) != 0)) {
        wrong = "--store must name an existing folder it may write to";
    }
    if (wrong.empty() && !kw::wv::isMailbox(options.service.from)) {
        wrong = "--from is not a plain mailbox address: " + options.service.from;
    }
    if (wrong.empty() && options.service.sendmail.empty()) {
        wrong = "--sendmail names no command";
    }
    if (!wrong.empty()) {
        std::fprintf(stderr, "zt_submission_service: %s\n%s", wrong.c_str(), Usage);
        // Exit code 2 means a wrong command line; 1 means that the service could not start.
        return 2;
    }
    // The mail program's input and output are put on 0, 1 and 2; those must not be the service's own files. Files
    // the service was started with go no further than the service.
    while (fcntl(STDERR_FILENO, F_GETFD) < 0 || fcntl(STDOUT_FILENO, F_GETFD) < 0 || fcntl(STDIN_FILENO, F_GETFD) < 0) {
        // open returns the lowest free descriptor, so each pass fills one gap among 0, 1 and 2:
        // with only 1 closed, it becomes 1 and the loop ends. At most three passes are needed.
        if (open("/dev/null", O_RDWR) < 0) {
            return 1;
        }
    }
    // Marks the descriptors from 3 up that are open at this moment to close on exec, without
    // closing them now. Files opened later are not covered and need the flag themselves, as the
    // "e" in the port file's mode sets it.
    close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
    // The signals that end the service are taken by the main thread alone; every thread started below inherits
    // the mask.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    // Has to come before the server starts its threads. A signal that arrives between here and
    // sigwait stays pending and is taken there, so a stop during the start is not lost.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    // Writing to a connection or pipe whose other end has closed then fails with EPIPE instead of
    // ending the whole process.
    std::signal(SIGPIPE, SIG_IGN);

    // Declared before the server that uses it, and so destroyed after it.
    kw::wv::SubmissionService service(options.service);
    kw::wv::SubmissionServer server(service, options.server, logLine);
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "zt_submission_service: %s\n", error.c_str());
        return 1;
    }
    // The port is asked of the server, not of the options: with --port 0 it is known only once the
    // server has started.
    logLine("listening on " + options.server.address + ":" + std::to_string(server.getPort()) + " with " +
            std::to_string(server.getWorkerCount()) + " workers");
    if (!options.portFile.empty()) {
        // Written under another name and then renamed, so that whoever waits for the port file
        // finds either none of this run's or one with the whole number in it. The file appears
        // only after the server has started.
        std::string temporary = options.portFile + ".part";
        if (std::FILE* file = std::fopen(temporary.c_str(), "we")) {
            std::fprintf(file, "%d\n", server.getPort());
            std::fclose(file);
            std::rename(temporary.c_str(), options.portFile.c_str());
        }
    }
    int signal = 0;
    // The main thread sleeps here for the service's whole life, until one of the two blocked
    // signals comes.
    sigwait(&ending, &signal);
    logLine(std::string("stopping on ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT"));
    server.stop();
    logLine("stopped");
    return 0;
}
