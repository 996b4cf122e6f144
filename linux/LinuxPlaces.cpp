/*
 * Works out the package's and the user's folders from the environment and the program's own
 * location, then keeps the user's library folder supplied with links to the package's classes.
 * findPlaces asks xdgFolder for the two user folders before it looks for the package's data, and
 * linkClasses takes the class and library folders found there. Nothing is created on disk until
 * linkClasses runs.
 */
#include "linux/LinuxPlaces.h"

#include "foundation/Util.h"

#include <cstdlib>
#include <filesystem>

namespace kw::wv {

namespace {

namespace fs = std::filesystem;

String text(const fs::path& path) { return String(path.string().c_str()); }

} // namespace

String xdgFolder(const char* value, const char* home, const char* fallback) {
    // The XDG base directory rules ignore a relative value.
    if (value != nullptr && value[0] == '/') return String(value);
    // With HOME unset or empty the result is empty, which findPlaces takes as an unknown place;
    // joined to the fallback it would give a relative path.
    if (home == nullptr || home[0] == '\0') return String();
    return text(fs::path(home) / fallback);
}

bool findPlaces(const String& programFile, LinuxPlaces& places, String& error) {
    const char* home = std::getenv("HOME");
    const String data = xdgFolder(std::getenv("XDG_DATA_HOME"), home, ".local/share");
    const String config = xdgFolder(std::getenv("XDG_CONFIG_HOME"), home, ".config");
    // HOME matters only for a variable that is missing or relative, so two absolute variables are
    // enough without it.
    if (data.getLength() == 0 || config.getLength() == 0) {
        error.setText("neither XDG_DATA_HOME and XDG_CONFIG_HOME nor HOME is set");
        return false;
    }
    places.libraryFolder = text(fs::path(data.getText()) / "zintaro" / "pictureFrames");
    places.settingsFile = text(fs::path(config.getText()) / "zintaro" / "settings");

    const char* override = std::getenv("ZINTARO_DATA");
    std::error_code ignored;
    // Symbolic links are resolved before the steps upwards, so a program started through a link
    // finds the data by its real file: /usr/libexec/xscreensaver/zintaro gives /usr/share/zintaro
    // once the dots are folded.
    fs::path product = override != nullptr && override[0] != '\0'
                           ? fs::path(override)
                           : fs::weakly_canonical(fs::path(programFile.getText()), ignored).parent_path() / ".." /
                                 ".." / "share" / "zintaro";
    product = product.lexically_normal();
    places.classFolder = text(product / "pictureFrames");
    places.starterFolder = text(product / "starter");
    places.guideFile = text((product / ".." / "doc" / "zintaro" / "Zintaro.html").lexically_normal());
    if (!fs::is_directory(product / "pictureFrames", ignored)) {
        error.format("the product's data folder %s has no pictureFrames folder", product.string().c_str());
        return false;
    }
    return true;
}

void linkClasses(const String& classFolder, const String& libraryFolder) {
    const fs::path classes = fs::path(classFolder.getText());
    const fs::path library = fs::path(libraryFolder.getText());
    std::error_code error;
    fs::create_directories(library, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(library, error)) {
        std::error_code linkError;
        if (!entry.is_symlink(linkError)) continue;
        const fs::path target = fs::read_symlink(entry.path(), linkError);
        // Only links whose target lay directly in this class folder are dropped; the user's own
        // files and links to elsewhere stay.
        if (!linkError && target.parent_path() == classes && !fs::exists(target, linkError)) {
            fs::remove(entry.path(), linkError);
            Util::printf("Removed the link to the class file \"%s\", which is gone\n", target.string().c_str());
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(classes, error)) {
        const fs::path link = library / entry.path().filename();
        std::error_code linkError;
        // symlink_status looks at the link itself, so a dangling link also counts as taken, and a
        // file of the user's own with the same name wins over the package's.
        if (!entry.is_regular_file(linkError) || fs::exists(fs::symlink_status(link, linkError))) continue;
        fs::create_symlink(entry.path(), link, linkError);
        if (linkError) {
            Util::printf("Couldn't link \"%s\" into the library: %s\n", entry.path().string().c_str(),
                         linkError.message().c_str());
        }
    }
    if (error) {
        Util::printf("Couldn't read \"%s\" or \"%s\": %s\n", classFolder.getText(), libraryFolder.getText(),
                     error.message().c_str());
    }
}

} // namespace kw::wv
