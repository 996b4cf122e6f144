#include "library/FileServices.h"

#include "foundation/Path.h"
#include "foundation/Util.h"

#include <cstdio>
#include <filesystem>

namespace kw::wv {

FileServices::~FileServices() = default;

FileServices::WriteResult FileServices::writeFile(const String& name, const std::string& bytes) {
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

bool FileServices::flushFile(const String& name) { return Util::flushFile(Path(name)); }

bool FileServices::replaceFile(const String& from, const String& to) {
    return !isProtected(to) && Util::replaceFile(Path(from), Path(to));
}

bool FileServices::removeFile(const String& name) { return Util::removeFile(Path(name)); }

bool FileServices::isProtected(const String& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::file_status target = fs::status(name.getText(), error);
    return fs::exists(target) && (target.permissions() & fs::perms::owner_write) == fs::perms::none;
}

} // namespace kw::wv
