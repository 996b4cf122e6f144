/*
 * Carries out the library's steps on files and folders and tells the caller how each one ended.
 * Steps on a single file go mostly through platform or Util, and after a failure the fault is read
 * before any other file call is made. Folder steps use std::filesystem with error codes and report
 * a failure as false. The retry loop takes a step as a function and repeats it while shouldRetry
 * allows; the steps do not retry by themselves, so a caller who wants that must wrap them.
 */
#include "library/FileServices.h"

#include "foundation/Path.h"
#include "foundation/Platform.h"
#include "foundation/Util.h"

#include <filesystem>

namespace kw::wv {

namespace {

// The file call is written as the argument, so it has finished when the body runs and the fault is
// read directly after it.
FileResult outcome(bool done) { return done ? FileResult() : FileResult(platform::lastFileFault()); }

} // namespace

bool shouldRetry(FileFault fault, unsigned waitedMilliseconds) {
    // Windows reports a file held without sharing as a sharing violation, or as refused access to a file that is
    // being deleted or replaced; either ends when the other program lets go.
    const bool held = fault == FileFault::InUse || fault == FileFault::Denied;
    // The coming pause is counted in advance, so the waits never add up to more than the window:
    // after 2900 ms, 2900 + 100 still fits into 3000 and one more try follows; after 3000 ms it
    // ends.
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
    // Read first, because the check and the removal below are file operations too and could
    // replace the fault.
    const FileFault fault = platform::lastFileFault();
    // A file that exists now is taken as one that failed part way. This relies on the name being
    // new: a file that was there before would count as opened and be removed.
    const bool opened = Util::exists(file);
    if (opened) {
        platform::removeFile(file.getText());
    }
    return FileResult(fault, opened);
}

FileResult FileServices::flushFile(const String& name) { return outcome(Util::flushFile(Path(name))); }

FileResult FileServices::replaceFile(const String& from, const String& to) {
    // ReadOnly is not among the faults shouldRetry waits for, so a protected target is refused at
    // once, even inside retrying().
    if (isProtected(to)) {
        return FileResult(FileFault::ReadOnly);
    }
    return outcome(Util::replaceFile(Path(from), Path(to)));
}

FileResult FileServices::removeFile(const String& name) { return outcome(Util::removeFile(Path(name))); }

void FileServices::pause(unsigned milliseconds) { platform::sleep(milliseconds); }

FileResult FileServices::retrying(const std::function<FileResult()>& step) {
    // Adds up the pauses asked for, not the time the steps take. With 100 ms pauses in a 3000 ms
    // window a step runs at most 31 times, and the result of the last try is returned.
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
    // A missing file, or one whose status cannot be read, counts as unprotected, and replaceFile
    // then goes ahead.
    return fs::exists(target) && (target.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// The texts carry no full stop, so they can be set into a longer sentence; None gives an empty
// text.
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

bool FileServices::listFolder(const String& folder, std::vector<FolderEntry>& entries) {
    namespace fs = std::filesystem;
    entries.clear();
    std::error_code error;
    fs::directory_iterator it(Path(folder).getText(), error);
    if (error) {
        return false;
    }
    // A failed increment turns the iterator into the end one and leaves error set. Errors of
    // single entries are overwritten by the next increment, so the return value tells only whether
    // the listing ran to its end.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        FolderEntry entry;
        entry.name = String(it->path().filename().string().c_str());
        entry.folder = it->is_directory(error);
        if (!entry.folder) {
            entry.size = it->file_size(error);
            entry.modified = it->last_write_time(error).time_since_epoch().count();
        }
        entries.push_back(entry);
    }
    return !error;
}

FileResult FileServices::copyFile(const String& from, const String& to) {
    namespace fs = std::filesystem;
    const Path source(from);
    const Path target(to);
    String temporaryName;
    // The copy is built up beside the target, "a.cfg" as "a.cfg.tmp", so the replacement stays
    // within one folder.
    temporaryName.format("%s.tmp", target.getText());
    const Path temporary(temporaryName);
    std::string bytes;
    if (!platform::readWholeFile(source.getText(), bytes)) {
        return FileResult(platform::lastFileFault());
    }
    // The caller's argument is evaluated before this body runs, so the fault returned is that of
    // the failed step and not of the removal.
    auto failed = [&temporary](FileFault fault) {
        platform::removeFile(temporary.getText());
        return FileResult(fault);
    };
    if (!platform::writeWholeFile(temporary.getText(), bytes)) {
        return failed(platform::lastFileFault());
    }
    // Must come before the replacement: in the other order a power cut could leave the target's
    // name on incomplete content.
    if (!platform::flushFile(temporary.getText())) {
        return failed(platform::lastFileFault());
    }
    // What reached the disk is what was read: a copy cut short never takes the place of a whole file.
    std::string copied;
    if (!platform::readWholeFile(temporary.getText(), copied)) {
        return failed(platform::lastFileFault());
    }
    // Each call succeeded and yet the bytes differ, so there is no fault to read; the mismatch is
    // reported as a full disk.
    if (copied != bytes) {
        return failed(FileFault::DiskFull);
    }
    std::error_code ignored;
    // Windows replaces no read-only file; an installed class copied before may be one.
    if (fs::exists(target.getText(), ignored)) {
        fs::permissions(target.getText(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
    if (!platform::replaceFile(temporary.getText(), target.getText())) {
        return failed(platform::lastFileFault());
    }
    // The copy is the user's to change, even where the original was read-only (as installed files are).
    fs::permissions(target.getText(), fs::perms::owner_write, fs::perm_options::add, ignored);
    // Without the time the copy still serves; it is only taken for changed and copied again at the next start.
    std::error_code error;
    fs::file_time_type time = fs::last_write_time(source.getText(), error);
    if (!error) {
        fs::last_write_time(target.getText(), time, ignored);
    }
    return FileResult();
}

bool FileServices::makeFolder(const String& folder) {
    std::error_code error;
    // The error of this call is not looked at. The check that follows decides, so a folder that
    // was there already is a success and a file of that name is not.
    std::filesystem::create_directories(Path(folder).getText(), error);
    return std::filesystem::is_directory(Path(folder).getText(), error);
}

bool FileServices::renameFolder(const String& from, const String& to) {
    std::error_code error;
    // Asked first because on some systems a rename silently replaces an empty folder.
    if (std::filesystem::exists(Path(to).getText(), error)) {
        return false;
    }
    std::filesystem::rename(Path(from).getText(), Path(to).getText(), error);
    return !error;
}

bool FileServices::removeFolder(const String& folder) {
    std::error_code error;
    std::filesystem::remove_all(Path(folder).getText(), error);
    // A folder that was never there counts as gone, since remove_all reports no error for it.
    return !error && !std::filesystem::exists(Path(folder).getText(), error);
}

} // namespace kw::wv
