#include "library/SystemServices.h"

#include "foundation/Path.h"
#include "foundation/Platform.h"
#include "foundation/Util.h"

#include "BuildSettings.h"

#include <filesystem>

namespace kw::wv {

SystemServices::~SystemServices() = default;

String homeAddress(SystemServices& system) {
    const String built(ZT_HOME_ADDRESS);
    return built.getLength() > 0 ? built : system.getGuideAddress();
}

void SystemServices::openInBrowser(const String& address) {
    if (address.getLength() == 0) {
        Util::printf("No address to open\n");
        return;
    }
    int result = openAddress(address);
    if (result < 32) {
        Util::printf("ShellExecute reported an error (%d); this might not be the case though\n", result);
    }
}

bool SystemServices::listFolder(const String& folder, std::vector<FolderEntry>& entries) {
    namespace fs = std::filesystem;
    entries.clear();
    std::error_code error;
    fs::directory_iterator it(Path(folder).getText(), error);
    if (error) {
        return false;
    }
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

FileResult SystemServices::copyFile(const String& from, const String& to) {
    namespace fs = std::filesystem;
    const Path source(from);
    const Path target(to);
    String temporaryName;
    temporaryName.format("%s.tmp", target.getText());
    const Path temporary(temporaryName);
    std::string bytes;
    if (!platform::readWholeFile(source.getText(), bytes)) {
        return FileResult(platform::lastFileFault());
    }
    auto failed = [&temporary](FileFault fault) {
        platform::removeFile(temporary.getText());
        return FileResult(fault);
    };
    if (!platform::writeWholeFile(temporary.getText(), bytes)) {
        return failed(platform::lastFileFault());
    }
    if (!platform::flushFile(temporary.getText())) {
        return failed(platform::lastFileFault());
    }
    // What reached the disk is what was read: a copy cut short never takes the place of a whole file.
    std::string copied;
    if (!platform::readWholeFile(temporary.getText(), copied)) {
        return failed(platform::lastFileFault());
    }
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

bool SystemServices::makeFolder(const String& folder) {
    std::error_code error;
    std::filesystem::create_directories(Path(folder).getText(), error);
    return std::filesystem::is_directory(Path(folder).getText(), error);
}

bool SystemServices::renameFolder(const String& from, const String& to) {
    std::error_code error;
    if (std::filesystem::exists(Path(to).getText(), error)) {
        return false;
    }
    std::filesystem::rename(Path(from).getText(), Path(to).getText(), error);
    return !error;
}

bool SystemServices::removeFolder(const String& folder) {
    std::error_code error;
    std::filesystem::remove_all(Path(folder).getText(), error);
    return !error && !std::filesystem::exists(Path(folder).getText(), error);
}

} // namespace kw::wv
