// zt_submission_service: receives picture frame submissions over HTTP on a loopback address, stores each archive
// and mails it through the machine's sendmail interface. One connection at a time; see the README.
#include "tools/submission-service/SubmissionService.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using kw::wv::ServiceSettings;
using kw::wv::SubmissionService;

namespace {

const char usage[] =
    "usage: zt_submission_service --store FOLDER [--address 127.0.0.1] [--port 80] [--port-file FILE]\n"
    "         [--sendmail \"/usr/sbin/sendmail -t -i\"] [--from zintaro@localhost] [--max-archive BYTES]\n"
    "         [--timeout SECONDS]\n";

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

volatile std::sig_atomic_t stopping = 0;

void stop(int) { stopping = 1; }

} // namespace

int main(int argc, char** argv) {
    ServiceSettings settings;
    std::string address = "127.0.0.1";
    int port = 80;
    std::string portFile;
    int timeout = 10;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fputs(usage, stderr);
            return 2;
        }
        std::string value = argv[++i];
        if (option == "--store") {
            settings.storeFolder = value;
        } else if (option == "--address") {
            address = value;
        } else if (option == "--port") {
            port = std::atoi(value.c_str());
        } else if (option == "--port-file") {
            portFile = value;
        } else if (option == "--sendmail") {
            settings.sendmail = words(value);
        } else if (option == "--from") {
            settings.from = value;
        } else if (option == "--max-archive") {
            settings.maxArchive = std::strtoul(value.c_str(), nullptr, 10);
        } else if (option == "--timeout") {
            timeout = std::atoi(value.c_str());
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    struct stat folder;
    if (settings.storeFolder.empty() || stat(settings.storeFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        std::fprintf(stderr, "zt_submission_service: --store must name an existing folder\n%s", usage);
        return 2;
    }
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    if (port < 0 || port > 65535 || inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) {
        std::fprintf(stderr, "zt_submission_service: bad address %s:%d\n", address.c_str(), port);
        return 2;
    }
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t size = sizeof at;
    if (bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(listener, 8) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        std::fprintf(stderr, "zt_submission_service: cannot listen on %s:%d: %s\n", address.c_str(), port,
                     std::strerror(errno));
        return 1;
    }
    std::printf("zt_submission_service: listening on %s:%d\n", address.c_str(), ntohs(at.sin_port));
    std::fflush(stdout);
    if (!portFile.empty()) {
        std::string temporary = portFile + ".part";
        if (std::FILE* file = std::fopen(temporary.c_str(), "w")) {
            std::fprintf(file, "%d\n", ntohs(at.sin_port));
            std::fclose(file);
            std::rename(temporary.c_str(), portFile.c_str());
        }
    }
    struct sigaction action{};
    action.sa_handler = stop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    SubmissionService service(settings);
    while (!stopping) {
        int connection = accept(listener, nullptr, nullptr);
        if (connection < 0) {
            continue;
        }
        // A client that stops sending or reading must not hold the service up for longer than this.
        timeval limit{timeout, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        std::printf("zt_submission_service: %s\n", service.serve(connection).c_str());
        std::fflush(stdout);
        close(connection);
    }
    close(listener);
    return 0;
}
