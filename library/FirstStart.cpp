/*
 * Fills a library folder from a starter folder in such an order that one file, copied last, marks
 * the library as complete. copyStarterLibrary looks for that file first and stops if it is there;
 * otherwise copyFolder walks the starter folder recursively and hands each file to copyWhole.
 * Because copyWhole accepts a target that exists already, a call after a failed one carries on
 * where that one stopped.
 */
#include "library/FirstStart.h"

#include "foundation/Util.h"

#include <filesystem>

namespace kw::wv {

namespace {

namespace fs = std::filesystem;

const char* const InstancesFile = "instances.cfg";

// Through a name beside the target, so that the target is either missing or complete.
bool copyWhole(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (fs::exists(to, error)) {
        return true;
    }
    fs::path partial = to;
    partial += ".part";
    // A piece an earlier copy left goes first (this C++ library's overwriting copy fails on Windows).
    fs::remove(partial, error);
    fs::copy_file(from, partial, error);
    // After a failed copy the rename is skipped and error still holds the failure for the test
    // below.
    if (!error) {
        fs::rename(partial, to, error);
    }
    if (error) {
        fs::remove(partial, error);
        return false;
    }
    return true;
}

bool copyFolder(const fs::path& from, const fs::path& to, bool top) {
    std::error_code error;
    fs::create_directories(to, error);
    if (error) {
        return false;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
        const fs::path name = entry.path().filename();
        // Skipped only at the top; a file of the same name deeper down is copied like its
        // neighbours.
        if (top && name == InstancesFile) {
            continue;
        }
        bool copied = entry.is_directory(error) ? copyFolder(entry.path(), to / name, false)
                                                : copyWhole(entry.path(), to / name);
        if (!copied) {
            return false;
        }
    }
    // When from cannot be opened the loop runs zero times, and the failure shows only here.
    return !error;
}

} // namespace

FirstStartResult copyStarterLibrary(const String& starterFolder, const String& libraryFolder) {
    const fs::path starter(starterFolder.getText());
    const fs::path library(libraryFolder.getText());
    std::error_code error;
    if (fs::exists(library / InstancesFile, error)) {
        return FirstStartResult::HasLibrary;
    }
    // Tested before any folder is made, so a wrong starter folder leaves nothing behind.
    if (!fs::is_regular_file(starter / InstancesFile, error)) {
        Util::printf("There is no starter library in \"%s\"\n", starterFolder.getText());
        return FirstStartResult::Failed;
    }
    // The || keeps the order: the marking file is not copied unless all the rest succeeded.
    if (!copyFolder(starter, library, true) || !copyWhole(starter / InstancesFile, library / InstancesFile)) {
        Util::printf("Couldn't copy the starter library from \"%s\" to \"%s\"\n", starterFolder.getText(),
                     libraryFolder.getText());
        return FirstStartResult::Failed;
    }
    Util::printf("Copied the starter library from \"%s\" to \"%s\"\n", starterFolder.getText(),
                 libraryFolder.getText());
    return FirstStartResult::Copied;
}

} // namespace kw::wv
