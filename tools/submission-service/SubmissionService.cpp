#include "tools/submission-service/SubmissionService.h"

#include "archive/Archive.h"
#include "archive/ArchiveReader.h"
#include "mail/SubmissionProtocol.h"
#include "tools/submission-service/FormReader.h"
#include "tools/submission-service/Sendmail.h"
#include "tools/submission-service/SubmissionMail.h"

#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <random>
#include <unistd.h>

namespace kw {
namespace wv {

namespace {

const size_t MaxHead = 8192;
const char Method[] = "POST";
const char Version[] = "HTTP/1.1";
const double Hour = 3600;
// The hourly cap is one count for the whole service.
const char Everyone[] = "";

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

const char CapReached[] = "the service has sent all the mails it may this hour, try again later";

// How the body of a request is delimited, or why that cannot be told for sure.
struct Framing {
    unsigned status = 0;
    std::string wrong;
    bool hasLength = false;
    size_t length = 0;
};

std::vector<std::string> listItems(const std::string& value) {
    std::vector<std::string> items;
    size_t start = 0;
    for (size_t comma; start <= value.size(); start = comma + 1) {
        comma = value.find(',', start);
        if (comma == std::string::npos) {
            comma = value.size();
        }
        std::string item = value.substr(start, comma - start);
        size_t first = item.find_first_not_of(" \t");
        items.push_back(first == std::string::npos ? "" : item.substr(first, item.find_last_not_of(" \t") - first + 1));
    }
    return items;
}

// The rules that keep a request from being read two ways: a server or proxy that reads its end elsewhere than
// the service does would take the rest for another request. One length however often it is repeated, never a
// length beside a transfer coding, and a Host on HTTP/1.1.
Framing framingOf(const RequestHead& head) {
    Framing framing;
    int hosts = 0;
    bool coded = false;
    std::vector<std::string> codings;
    for (const auto& field : head.fields) {
        std::string name = lowerCase(field.first);
        if (name == "host") {
            ++hosts;
        } else if (name == "transfer-encoding") {
            coded = true;
            for (const std::string& coding : listItems(field.second)) {
                codings.push_back(lowerCase(coding));
            }
        } else if (name == "content-length") {
            for (const std::string& item : listItems(field.second)) {
                if (item.empty() || item.size() > 15 || item.find_first_not_of("0123456789") != std::string::npos) {
                    framing.wrong = "malformed content length";
                } else if (framing.hasLength && std::stoull(item) != framing.length) {
                    framing.wrong = "conflicting content lengths";
                } else {
                    framing.hasLength = true;
                    framing.length = static_cast<size_t>(std::stoull(item));
                }
            }
        }
    }
    if (!framing.wrong.empty()) {
        framing.status = 400;
    } else if (head.version.compare(0, 7, "HTTP/1.") != 0) {
        framing = {505, "HTTP version not supported"};
    } else if (head.version == Version && hosts != 1) {
        framing = {400, hosts == 0 ? "missing host" : "more than one host"};
    } else if (coded && (framing.hasLength || head.version != Version)) {
        framing = {400, framing.hasLength ? "content length with transfer encoding" : "transfer encoding in HTTP/1.0"};
    } else if (coded && codings != std::vector<std::string>{"chunked"}) {
        framing = {501, "unknown transfer coding"};
    } else if (coded) {
        framing = {411, "missing content length"}; // a chunked body is not taken: the program sends a length
    }
    return framing;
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

bool writeAll(int file, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(file, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// A new file's name is only safe once its folder is flushed as well.
bool syncFolder(const std::string& folder) {
    int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool synced = handle >= 0 && fsync(handle) == 0;
    if (handle >= 0) {
        close(handle);
    }
    return synced;
}

bool isPictureFrameArchive(const std::string& path) {
    Archive::Entry* entries = nullptr;
    int count = 0;
    bool valid = Archive(path.c_str()).open(entries, count);
    delete[] entries;
    if (valid) {
        ArchiveReader reader(path.c_str());
        valid = reader.getCount() == count && reader.getFile("instance") != nullptr;
    }
    return valid;
}

} // namespace

double SubmissionService::secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

SubmissionService::SubmissionService(const ServiceSettings& settings)
    : _settings(settings), _stored(0), _clients(settings.clientLimit, Hour, settings.maxKeys),
      _senders(settings.senderLimit, Hour, settings.maxKeys), _recipients(settings.recipientLimit, Hour, settings.maxKeys),
      _mails(settings.hourlyCap, Hour, 1) {}

Reply SubmissionService::refusal(unsigned status, const std::string& reason, std::string& logLine) {
    logLine = "refused: " + reason;
    return {status, SubmissionProtocol::Failure + reason + "\n"};
}

bool SubmissionService::admit(const RequestHead& head, size_t& length, Reply& refused, std::string& logLine) const {
    Framing framing = framingOf(head);
    if (!framing.wrong.empty()) {
        refused = refusal(framing.status, framing.wrong, logLine);
        return false;
    }
    if (head.method != Method || head.target != SubmissionProtocol::Path || head.version != Version) {
        refused = refusal(404, "unknown request", logLine);
        return false;
    }
    bool formType = false;
    for (const auto& field : head.fields) {
        if (lowerCase(field.first) == "content-type") {
            formType = lowerCase(listItems(field.second)[0]) == SubmissionProtocol::FormType;
        }
    }
    length = framing.length;
    if (!formType) {
        refused = refusal(415, "not a form", logLine);
    } else if (!framing.hasLength) {
        refused = refusal(411, "missing content length", logLine);
    } else if (length > maxBodyLength(_settings.maxArchive)) {
        refused = refusal(413, "archive too large", logLine);
    } else {
        return true;
    }
    return false;
}

bool SubmissionService::allow(const std::string& client, double now, Reply& refused, std::string& logLine) {
    if (!_mails.allows(Everyone, now)) {
        refused = refusal(503, CapReached, logLine);
        return false;
    }
    if (!_clients.allows(client, now)) {
        refused = refusal(429, "too many submissions from your address, try again later", logLine);
        return false;
    }
    return true;
}

// Counts the mail against every limit it falls under, all or none; false with the refusal of the first one it
// would pass.
bool SubmissionService::count(const SubmissionForm& form, const std::string& client, double now, Reply& refused,
                              std::string& logLine) {
    if (!_mails.take(Everyone, now)) {
        refused = refusal(503, CapReached, logLine);
        return false;
    }
    if (!_clients.take(client, now)) {
        _mails.giveBack(Everyone);
        refused = refusal(429, "too many submissions from your address, try again later", logLine);
        return false;
    }
    if (!_senders.take(lowerCase(form.senderEmail), now)) {
        _clients.giveBack(client);
        _mails.giveBack(Everyone);
        refused = refusal(429, "too many submissions from " + form.senderEmail + ", try again later", logLine);
        return false;
    }
    for (size_t i = 0; i < form.recipientEmails.size(); ++i) {
        if (!_recipients.take(lowerCase(form.recipientEmails[i]), now)) {
            for (size_t j = 0; j < i; ++j) {
                _recipients.giveBack(lowerCase(form.recipientEmails[j]));
            }
            _senders.giveBack(lowerCase(form.senderEmail));
            _clients.giveBack(client);
            _mails.giveBack(Everyone);
            refused = refusal(429, "too many picture frames for " + form.recipientEmails[i] + ", try again later",
                              logLine);
            return false;
        }
    }
    return true;
}

void SubmissionService::uncount(const SubmissionForm& form, const std::string& client) {
    for (const std::string& recipient : form.recipientEmails) {
        _recipients.giveBack(lowerCase(recipient));
    }
    _senders.giveBack(lowerCase(form.senderEmail));
    _clients.giveBack(client);
    _mails.giveBack(Everyone);
}

Reply SubmissionService::deliver(const SubmissionForm& form, const std::string& client, double now,
                                 const std::atomic<bool>& stop, std::string& logLine) {
    // The mail is counted before it goes, so that submissions side by side cannot pass a limit together, and
    // taken back when it does not go.
    Reply refused;
    if (!count(form, client, now, refused, logLine)) {
        return refused;
    }
    std::string path;
    int file = -1;
    std::string reason = store(form.archive, path, file);
    if (!reason.empty()) {
        uncount(form, client);
        return refusal(200, reason, logLine);
    }
    // The archive goes to the disk while the mail program runs; the answer waits for both.
    std::future<bool> durable = std::async(std::launch::async, [this, file] { return flush(file); });
    std::string note;
    reason = mail(form, stop, note);
    bool kept = durable.get();
    if (!reason.empty()) {
        uncount(form, client);
        logLine = (kept ? "stored " : "could not flush ") + path + ", not mailed: " + reason;
        return {200, std::string(SubmissionProtocol::Failure) + "could not mail the picture frame\n"};
    }
    // A mail that went is a SUCCESS even when its copy did not reach the disk: a retry would send it twice.
    logLine = (kept ? "stored " : "could not flush the copy ") + path + ", mailed to " +
              std::to_string(form.recipientEmails.size()) + " recipient(s)" + (note.empty() ? "" : " (" + note + ")");
    return {200, std::string(SubmissionProtocol::Success) + "\n", true};
}

Reply SubmissionService::answer(const RequestHead& head, const std::string& body, std::string& logLine) {
    size_t length = 0;
    Reply reply;
    if (!admit(head, length, reply, logLine)) {
        return reply;
    }
    if (body.size() != length) {
        return refusal(400, "body does not match its content length", logLine);
    }
    SubmissionForm form;
    std::string reason = form.parse(body, _settings.maxArchive);
    if (!reason.empty()) {
        return refusal(200, reason, logLine);
    }
    std::atomic<bool> stop(false);
    return deliver(form, "", secondsNow(), stop, logLine);
}

// Writes the archive under a name of the service's own, once it reads as a picture frame archive with an
// instance description; file stays open for flush().
std::string SubmissionService::store(const std::string& archive, std::string& path, int& file) {
    file = -1;
    for (int attempt = 0; file < 0 && attempt < 1000; ++attempt) {
        path = _settings.storeFolder + "/" + timeText("%Y%m%d-%H%M%S") + "-" + std::to_string(getpid()) + "-" +
               std::to_string(++_stored) + ".pfa";
        file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
        if (file < 0 && errno != EEXIST) {
            break;
        }
    }
    if (file < 0) {
        return "could not store the archive";
    }
    bool written = writeAll(file, archive);
    bool valid = written && isPictureFrameArchive(path);
    if (!valid) {
        close(file);
        unlink(path.c_str());
        return written ? "not a picture frame archive" : "could not store the archive";
    }
    return "";
}

// True once the file and its name are on the disk. The folder is flushed for many files at once: a flush that
// began after this file was written covers it, so submissions side by side share one.
bool SubmissionService::flush(int file) {
    bool synced = fsync(file) == 0;
    synced = close(file) == 0 && synced;
    std::unique_lock<std::mutex> lock(_syncMutex);
    unsigned long long ticket = ++_syncWanted;
    while (_syncDone < ticket) {
        if (_syncRunning) {
            _syncChanged.wait(lock);
            continue;
        }
        _syncRunning = true;
        unsigned long long covered = _syncWanted;
        lock.unlock();
        bool folder = syncFolder(_settings.storeFolder);
        lock.lock();
        _syncRunning = false;
        _syncDone = covered;
        if (!folder) {
            _syncFailedUpTo = covered;
        }
        _syncChanged.notify_all();
    }
    return synced && ticket > _syncFailedUpTo;
}

std::string SubmissionService::mail(const SubmissionForm& form, const std::atomic<bool>& stop, std::string& note) {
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
    if (!sendMail(_settings.sendmail, text, _settings.mailSeconds, stop, error)) {
        return error;
    }
    note = error;
    return "";
}

} // namespace wv
} // namespace kw
