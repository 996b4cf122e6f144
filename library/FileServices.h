// What keeping the program's files asks of the file system: reading a whole file, a whole new file, its bytes on
// the disk, one file put in the place of another in one step, removing one, and the folders and copies of setting
// up a library; each step on a file says why it failed. The
// defaults are the real file system's; tests put a stand-in between the library and the disk (a full disk, a file
// another program holds, a refused rename, a power cut).
#pragma once

#include "foundation/FileFault.h"
#include "foundation/String.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kw::wv {

// One step on a file: done, or why not.
struct FileResult {
    FileFault fault = FileFault::None;
    // A write that failed before its file existed (as against one that failed part way).
    bool opened = true;

    FileResult() = default;
    FileResult(bool done) : fault(done ? FileFault::None : FileFault::Other) {}
    FileResult(FileFault why, bool wasOpened = true) : fault(why), opened(wasOpened) {}
    explicit operator bool() const { return fault == FileFault::None; }
};

// Another program that holds a file for a moment (a scanner, a backup, an indexer) is waited for, as Windows
// programs do, for a second or two; a longer hold, or any other failure, is the caller's to report.
const unsigned RetryPauseMilliseconds = 100;
const unsigned RetryWindowMilliseconds = 3000;
bool shouldRetry(FileFault fault, unsigned waitedMilliseconds);

class FileServices {
public:
    virtual ~FileServices();

    // The whole file; Missing when there is none.
    virtual FileResult readFile(const String& name, std::string& bytes);
    // The whole content of a new file, every write and the closing checked (not yet flushed); a file that is not
    // complete is removed again.
    virtual FileResult writeFile(const String& name, const std::string& bytes);
    // The file's bytes and its name on the disk, not only in the system's cache: a power cut keeps them.
    virtual FileResult flushFile(const String& name);
    // Puts from in the place of to in one step, on the disk when it returns; a read-only to is left alone
    // (ReadOnly). A failure leaves both as they were.
    virtual FileResult replaceFile(const String& from, const String& to);
    // Removes a file, its removal on the disk when it returns.
    virtual FileResult removeFile(const String& name);
    // The wait between two tries of a step that another program's hold refused.
    virtual void pause(unsigned milliseconds);

    // The step, tried again while another program's hold may end within the retry window.
    FileResult retrying(const std::function<FileResult()>& step);

    // Folders and copies for setting up the library; paths in either separator.
    struct FolderEntry {
        String name;
        bool folder = false;
        uint64_t size = 0;
        int64_t modified = 0; // the file system's own count; only compared for equality
    };
    // The entries directly in folder; false (entries empty) when it is no folder that can be read.
    virtual bool listFolder(const String& folder, std::vector<FolderEntry>& entries);
    // Copies the file over any old to and gives the copy the modification time of from, writable even where from
    // is read-only. The copy is read back and compared before it takes to's place, so a copy cut short (a full
    // disk) is never used: a failure leaves any old to as it was and no partial file.
    virtual FileResult copyFile(const String& from, const String& to);
    // Makes the folder and any missing parents; true when it exists afterwards.
    virtual bool makeFolder(const String& folder);
    // Renames a folder in one step; false when to exists or the rename fails.
    virtual bool renameFolder(const String& from, const String& to);
    // Removes the folder and everything in it; true when it is gone.
    virtual bool removeFolder(const String& folder);

    // Windows refuses to replace a read-only file; the same rule everywhere keeps a protected library protected.
    static bool isProtected(const String& name);
};

// Why a step failed, in the words the user is told: "\"instances.cfg\" is in use by another program", "the disk is
// full".
String faultText(FileFault fault, const String& file);

} // namespace kw::wv
