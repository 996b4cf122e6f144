// The picture frame archive file (.pfa): a "kw00" header, a table of 72-byte entries and the entries' bytes.
// Reads the header and the entry table, checking them against the file's real size (archives arrive by mail).
#pragma once

#include "foundation/String.h"

#include <cstdint>
#include <cstdio>

namespace kw {
namespace wv {

class Archive {
public:
    static constexpr int HeaderSize = 12;
    static constexpr int EntrySize = 72;
    static constexpr int NameSize = 64;

    struct Entry {
        char name[NameSize]; // NUL-padded; a name of all 64 bytes has no NUL
        uint32_t offset;
        uint32_t size;
    };

    // How the last open went: a file that cannot be read, one that is no archive, and one cut short (its header
    // or its table ends early) are different things to tell a user.
    enum class Status { NotOpened, Opened, Unreadable, NotAnArchive, CutShort };

    explicit Archive(const char* fileName);

    const String& getFileName() const { return _fileName; }
    Status getStatus() const { return _status; }

    // On success the caller owns the entries (delete[]).
    bool open(Entry*& entries, int& count);
    // The same, also giving the size of the archive file for checking the entries against.
    bool open(Entry*& entries, int& count, uint32_t& fileSize);

private:
    const char* readTable(std::FILE* file, Entry*& entries, int& count, uint32_t& fileSize);

    String _fileName;
    Status _status = Status::NotOpened;
};

} // namespace wv
} // namespace kw
