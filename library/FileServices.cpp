#include "library/FileServices.h"

#include "foundation/Path.h"
#include "foundation/Platform.h"
#include "foundation/Util.h"

#include <filesystem>

namespace kw::wv {

namespace {

FileResult outcome(bool done) { return done ? FileResult() : FileResult(platform::lastFileFault()); }

} // namespace

bool shouldRetry(FileFault fault, unsigned waitedMilliseconds) {
    // Windows reports a file held without sharing as a sharing violation, or as refused access to a file that is
    // being deleted or replaced; either ends when the other program lets go.
    const bool held = fault == FileFault::InUse || fault == FileFault::Denied;
    return held && waitedMilliseconds + RetryPauseMilliseconds <= RetryWindowMilliseconds;
}

FileServices::~FileServices() = default;

FileResult FileServices::readFile(const String& name, std::string& bytes) {
    return outcome(platform::readWholeFile(Path(name).getText(), bytes));
}

FileResult FileServices::writeFile(const String& name, const std::string& bytes) {
    const Path file(name);
    if (platform::writeWholeFile(file.getText(), bytes)) {
        return FileResult();
    }
    const FileFault fault = platform::lastFileFault();
    const bool opened = Util::exists(file);
    if (opened) {
        platform::removeFile(file.getText());
    }
    return FileResult(fault, opened);
}

FileResult FileServices::flushFile(const String& name) { return outcome(Util::flushFile(Path(name))); }

FileResult FileServices::replaceFile(const String& from, const String& to) {
    if (isProtected(to)) {
        return FileResult(FileFault::ReadOnly);
    }
    return outcome(Util::replaceFile(Path(from), Path(to)));
}

FileResult FileServices::removeFile(const String& name) { return outcome(Util::removeFile(Path(name))); }

void FileServices::pause(unsigned milliseconds) { platform::sleep(milliseconds); }

FileResult FileServices::retrying(const std::function<FileResult()>& step) {
    unsigned waited = 0;
    for (;;) {
        FileResult result = step();
        if (result || !shouldRetry(result.fault, waited)) {
            return result;
        }
        pause(RetryPauseMilliseconds);
        waited += RetryPauseMilliseconds;
    }
}

bool FileServices::isProtected(const String& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::file_status target = fs::status(Path(name).getText(), error);
    return fs::exists(target) && (target.permissions() & fs::perms::owner_write) == fs::perms::none;
}

String faultText(FileFault fault, const String& file) {
    String text;
    switch (fault) {
    case FileFault::None:
        break;
    case FileFault::Missing:
        text.format("\"%s\" is missing", file.getText());
        break;
    case FileFault::InUse:
        text.format("\"%s\" is in use by another program", file.getText());
        break;
    case FileFault::Denied:
        text.format("access to \"%s\" was refused", file.getText());
        break;
    case FileFault::ReadOnly:
        text.format("\"%s\" is read-only", file.getText());
        break;
    case FileFault::DiskFull:
        text.setText("the disk is full");
        break;
    case FileFault::Other:
        text.format("\"%s\" could not be read or written", file.getText());
        break;
    }
    return text;
}

} // namespace kw::wv
