#include "tools/submission-service/SubmissionService.h"

#include "archive/Archive.h"
#include "archive/ArchiveReader.h"
#include "mail/SubmissionProtocol.h"
#include "tools/submission-service/Sendmail.h"
#include "tools/submission-service/SubmissionForm.h"
#include "tools/submission-service/SubmissionMail.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace kw {
namespace wv {

namespace {

const size_t MaxHead = 8192;
const std::string ExpectedRequestLine = std::string("POST ") + SubmissionProtocol::Path + " HTTP/1.1";

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string response(const std::string& status, const std::string& line) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(line.size()) + "\r\nConnection: close\r\n\r\n" + line;
}

std::string failure(const std::string& status, const std::string& reason, std::string& logLine) {
    logLine = "refused: " + reason;
    return response(status, SubmissionProtocol::Failure + reason + "\n");
}

// The head's lines without their line ends; a CR before a line feed is dropped.
std::vector<std::string> headLines(const std::string& head) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = head.find('\n', start)) != std::string::npos; start = at + 1) {
        std::string line = head.substr(start, at - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

bool sendAll(int connection, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads until the blank line that ends the head; what came after it is the start of the body.
bool readHead(int connection, std::string& head, std::string& rest) {
    std::string bytes;
    char block[4096];
    while (bytes.size() <= MaxHead) {
        size_t end = bytes.find("\n\n");
        size_t crlf = bytes.find("\r\n\r\n");
        if (crlf != std::string::npos && (end == std::string::npos || crlf < end)) {
            head = bytes.substr(0, crlf + 4);
            rest = bytes.substr(crlf + 4);
            return true;
        }
        if (end != std::string::npos) {
            head = bytes.substr(0, end + 2);
            rest = bytes.substr(end + 2);
            return true;
        }
        ssize_t n = recv(connection, block, sizeof block, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.append(block, static_cast<size_t>(n));
    }
    return false;
}

// The longest form body an archive within the bound can take: base64 makes four characters of three bytes, and
// form encoding up to three of each.
size_t maxBodyLength(size_t maxArchive) { return (maxArchive + 2) / 3 * 4 * 3 + MaxHead; }

int occurrences(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++n;
    }
    return n;
}

std::string timeText(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm parts;
    gmtime_r(&now, &parts);
    char text[64];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

} // namespace

SubmissionService::SubmissionService(const ServiceSettings& settings) : _settings(settings), _stored(0) {}

std::string SubmissionService::serve(int connection) {
    std::string head;
    std::string body;
    std::string logLine;
    if (!readHead(connection, head, body)) {
        sendAll(connection, failure("400 Bad Request", "incomplete request", logLine));
        return logLine;
    }
    // The length is checked by answer(); here it only says how much more to read, within the same bound.
    size_t wanted = 0;
    for (const std::string& line : headLines(head)) {
        if (lowerCase(line.substr(0, 15)) == "content-length:") {
            wanted = std::strtoul(line.c_str() + 15, nullptr, 10);
        }
    }
    size_t limit = maxBodyLength(_settings.maxArchive);
    char block[65536];
    while (body.size() < wanted && wanted <= limit) {
        ssize_t n = recv(connection, block, sizeof block, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        body.append(block, static_cast<size_t>(n));
    }
    std::string reply = answer(head, body, logLine);
    sendAll(connection, reply);
    return logLine;
}

std::string SubmissionService::answer(const std::string& head, const std::string& body, std::string& logLine) {
    std::vector<std::string> lines = headLines(head);
    if (lines.empty() || lines[0] != ExpectedRequestLine) {
        return failure("404 Not Found", "unknown request", logLine);
    }
    bool formType = false;
    bool hasLength = false;
    size_t length = 0;
    for (size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
        size_t colon = lines[i].find(':');
        std::string name = lowerCase(lines[i].substr(0, colon));
        std::string value = colon == std::string::npos ? "" : lines[i].substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (name == "content-type") {
            formType = lowerCase(value) == SubmissionProtocol::FormType;
        } else if (name == "content-length") {
            char* end = nullptr;
            errno = 0;
            length = std::strtoul(value.c_str(), &end, 10);
            hasLength = !value.empty() && *end == '\0' && errno == 0 && std::isdigit(static_cast<unsigned char>(value[0]));
        }
    }
    if (!formType) {
        return failure("415 Unsupported Media Type", "not a form", logLine);
    }
    if (!hasLength) {
        return failure("411 Length Required", "missing content length", logLine);
    }
    if (length > maxBodyLength(_settings.maxArchive)) {
        return failure("413 Payload Too Large", "archive too large", logLine);
    }
    if (body.size() != length) {
        return failure("400 Bad Request", "body does not match its content length", logLine);
    }
    SubmissionForm form;
    std::string reason = form.parse(body, _settings.maxArchive);
    if (!reason.empty()) {
        return failure("200 OK", reason, logLine);
    }
    std::string path;
    reason = store(form.archive, path);
    if (!reason.empty()) {
        return failure("200 OK", reason, logLine);
    }
    reason = mail(form);
    if (!reason.empty()) {
        logLine = "stored " + path + ", not mailed: " + reason;
        return response("200 OK", std::string(SubmissionProtocol::Failure) + "could not mail the picture frame\n");
    }
    logLine = "stored " + path + ", mailed to " + std::to_string(form.recipientEmails.size()) + " recipient(s)";
    return response("200 OK", std::string(SubmissionProtocol::Success) + "\n");
}

// Keeps the archive under a name of the service's own, once it reads as a picture frame archive with an
// instance description.
std::string SubmissionService::store(const std::string& archive, std::string& path) {
    int file = -1;
    for (int attempt = 0; file < 0 && attempt < 1000; ++attempt) {
        path = _settings.storeFolder + "/" + timeText("%Y%m%d-%H%M%S") + "-" + std::to_string(getpid()) + "-" +
               std::to_string(++_stored) + ".pfa";
        file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (file < 0 && errno != EEXIST) {
            break;
        }
    }
    if (file < 0) {
        return "could not store the archive";
    }
    bool written = write(file, archive.data(), archive.size()) == static_cast<ssize_t>(archive.size());
    written = close(file) == 0 && written;
    Archive::Entry* entries = nullptr;
    int count = 0;
    bool valid = written && Archive(path.c_str()).open(entries, count);
    delete[] entries;
    if (valid) {
        ArchiveReader reader(path.c_str());
        valid = reader.getCount() == count && reader.getFile("instance") != nullptr;
    }
    if (!valid) {
        unlink(path.c_str());
        return written ? "not a picture frame archive" : "could not store the archive";
    }
    return "";
}

std::string SubmissionService::mail(const SubmissionForm& form) {
    std::random_device random;
    std::string boundary;
    std::string text;
    do {
        char part[32];
        std::snprintf(part, sizeof part, "=_zintaro_%08x%08x", random(), random());
        boundary = part;
        text = composeSubmissionMail(form, _settings.from, boundary, timeText("%a, %d %b %Y %H:%M:%S +0000"));
    } while (occurrences(text, boundary) != 4); // the header and the three delimiters, nothing a field brought
    std::string error;
    return sendMail(_settings.sendmail, text, error) ? "" : error;
}

} // namespace wv
} // namespace kw
