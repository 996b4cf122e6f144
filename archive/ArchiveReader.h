// Access to the entries of an existing archive: streams over an entry's bytes and extraction into files.
// The entry table is read at construction; entries whose bytes lie outside the file are refused.
#pragma once

#include "archive/Archive.h"
#include "archive/BoundedFileInputStream.h"
#include "foundation/HashTable.h"

#include <cstdint>

namespace kw {
namespace wv {

class ArchiveReader {
public:
    struct File {
        String name;
        uint32_t offset;
        uint32_t size;
    };

    explicit ArchiveReader(const char* fileName);
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
    ~ArchiveReader();

    int getCount() const { return _files.getCount(); }
    // Opened, or why the archive gave no entries; CutShort also when an entry's bytes run past the file's end
    // (such entries are left out).
    Archive::Status getStatus() const;
    // The system's error number of the last extraction that failed to write (0 when it was not the writing).
    int getWriteError() const { return _writeError; }
    // Every entry, in the order of the reader's table.
    template <typename Visit>
    void forEachFile(Visit visit) const {
        File* file = nullptr;
        for (auto it = _files.getIterator(); it.getValue(file); it.next()) {
            visit(*file);
        }
    }
    // The entry of that name, or null.
    const File* getFile(const char* name) const;

    // A new stream over the entry's bytes, owned by the caller; null if there is no such entry.
    BoundedFileInputStream* createStream(const char* name);
    bool extractFile(const char* name, const char* destination);
    // Extracts into the folder under the entry's own name, which must be a plain file name.
    bool extractInto(const char* name, const String& folder);

private:
    void open();
    bool addFile(const Archive::Entry& entry, uint32_t fileSize);
    const File* findFile(const char* name) const;

    Archive _archive;
    HashTable<File*> _files;
    bool _cutShort = false;
    int _writeError = 0;
};

} // namespace wv
} // namespace kw
