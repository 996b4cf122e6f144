#include "library/SystemServices.h"

#include "foundation/Util.h"

#include <cstdio>
#include <filesystem>

namespace kw::wv {

SystemServices::~SystemServices() = default;

void SystemServices::openInBrowser(const String& address) {
    int result = openAddress(address);
    if (result < 32) {
        Util::printf("ShellExecute reported an error (%d); this might not be the case though\n", result);
    }
}

SystemServices::WriteResult SystemServices::writeFile(const String& name, const std::string& bytes) {
    std::FILE* file = std::fopen(name.getText(), "wb");
    if (file == nullptr) {
        return WriteResult::NotOpened;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // A full disk often shows only when the buffered bytes are flushed at closing.
    bool closed = std::fclose(file) == 0;
    if (written && closed) {
        return WriteResult::Written;
    }
    std::remove(name.getText());
    return WriteResult::Incomplete;
}

bool SystemServices::replaceFile(const String& from, const String& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Windows refuses to replace a read-only file; the same rule everywhere keeps a protected library protected.
    fs::file_status target = fs::status(to.getText(), error);
    if (fs::exists(target) && (target.permissions() & fs::perms::owner_write) == fs::perms::none) {
        return false;
    }
    fs::rename(from.getText(), to.getText(), error);
    return !error;
}

} // namespace kw::wv
