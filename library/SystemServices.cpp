#include "library/SystemServices.h"

#include "foundation/Path.h"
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

bool SystemServices::copyFile(const String& from, const String& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    Path source(from);
    Path target(to);
    std::error_code ignored;
    // The Windows runtime's copy does not replace a file, and Windows deletes no read-only one.
    if (fs::exists(target.getText(), ignored)) {
        fs::permissions(target.getText(), fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove(target.getText(), ignored);
    }
    fs::copy_file(source.getText(), target.getText(), error);
    if (error) {
        fs::remove(target.getText(), ignored);
        return false;
    }
    // The copy is the user's to change, even where the original was read-only (as installed files are).
    fs::permissions(target.getText(), fs::perms::owner_write, fs::perm_options::add, error);
    // Without the time the copy still serves; it is only taken for changed and copied again at the next start.
    fs::file_time_type time = fs::last_write_time(source.getText(), error);
    if (!error) {
        fs::last_write_time(target.getText(), time, error);
    }
    // A copy joins the user's library: its bytes are on the disk before anything counts on them.
    return flushFile(to);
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
