// Collects named entries in memory and writes them as a new archive, in the order of its hash table.
// Nothing is written until write(); entries are never removed.
#pragma once

#include "archive/Archive.h"
#include "archive/MemoryOutputStream.h"
#include "foundation/Dar.h"
#include "foundation/HashTable.h"

#include <istream>

namespace kw {
namespace wv {

class ArchiveBuilder {
public:
    struct File {
        String name;
        Dar<char> contents;
    };

    static constexpr int MaxNameLength = Archive::NameSize - 1;

    explicit ArchiveBuilder(const char* fileName);
    ArchiveBuilder(const ArchiveBuilder&) = delete;
    ArchiveBuilder& operator=(const ArchiveBuilder&) = delete;
    ~ArchiveBuilder();

    int getCount() const { return _files.getCount(); }

    bool addEntry(const char* name);
    // A new stream appending to the entry's contents, owned by the caller; null if there is no such entry.
    MemoryOutputStream* createStream(const char* name);
    bool addFile(const char* name, std::istream& source);
    bool addFile(const char* name, const char* path);
    bool write();

private:
    bool writeTable(std::FILE* file);
    bool writeContents(std::FILE* file);

    Archive _archive;
    HashTable<File*> _files;
};

} // namespace wv
} // namespace kw
