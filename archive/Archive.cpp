#include "archive/Archive.h"

#include "archive/LittleEndian.h"
#include "foundation/Util.h"

#include <cstdio>
#include <cstring>

namespace kw {
namespace wv {

namespace {
const unsigned char Magic[4] = {'k', 'w', '0', '0'};
const unsigned char VersionOne[4] = {0x00, 0x00, 0x80, 0x3F}; // 1.0f, little-endian

// The file's size, or false when it cannot be told. Bytes past 2^31 - 1 are out of reach of the streams' offsets
// and count as absent.
bool measure(std::FILE* file, uint32_t& size) {
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) {
        return false;
    }
    long end = std::ftell(file);
    if (end < 0 || std::fseek(file, here, SEEK_SET) != 0) {
        return false;
    }
    const long long reachable = 0x7fffffffLL;
    size = static_cast<uint32_t>(static_cast<long long>(end) > reachable ? reachable : end);
    return true;
}
} // namespace

Archive::Archive(const char* fileName) : _fileName(fileName) {}

bool Archive::open(Entry*& entries, int& count) {
    uint32_t fileSize = 0;
    return open(entries, count, fileSize);
}

bool Archive::open(Entry*& entries, int& count, uint32_t& fileSize) {
    entries = nullptr;
    count = 0;
    fileSize = 0;
    std::FILE* file = std::fopen(_fileName.getText(), "rb");
    if (file == nullptr) {
        Util::printf("Archive::open()  Couldn't open archive \"%s\"\n", _fileName.getText());
        _status = Status::Unreadable;
        return false;
    }
    _status = Status::Opened;
    const char* error = readTable(file, entries, count, fileSize);
    std::fclose(file);
    if (error == nullptr) {
        return true;
    }
    // Whatever was wrong, the caller gets no entries.
    Util::printf("Archive::open(\"%s\"):  %s\n", _fileName.getText(), error);
    delete[] entries;
    entries = nullptr;
    count = 0;
    return false;
}

// The error text, or null when the header and the whole table have been read.
const char* Archive::readTable(std::FILE* file, Entry*& entries, int& count, uint32_t& fileSize) {
    unsigned char header[HeaderSize];
    size_t got = std::fread(header, 1, HeaderSize, file);
    if (got != HeaderSize || !measure(file, fileSize)) {
        // A header that begins as an archive's does is one cut short; anything else is no archive at all.
        unsigned char expected[8];
        std::memcpy(expected, Magic, 4);
        std::memcpy(expected + 4, VersionOne, 4);
        bool begun = std::ferror(file) == 0 && std::memcmp(header, expected, got < 8 ? got : 8) == 0;
        _status = std::ferror(file) != 0 ? Status::Unreadable : begun ? Status::CutShort : Status::NotAnArchive;
        return "Couldn't read header";
    }
    if (std::memcmp(header, Magic, 4) != 0) {
        _status = Status::NotAnArchive;
        return "Invalid magic number";
    }
    if (std::memcmp(header + 4, VersionOne, 4) != 0) {
        _status = Status::NotAnArchive;
        return "Invalid version number";
    }
    // The count comes from outside: the table must fit in the file before anything is allocated for it.
    uint32_t claimed = LittleEndian::getU32(header + 8);
    if (claimed > (fileSize - HeaderSize) / EntrySize) {
        _status = Status::CutShort;
        return "Couldn't read file entries";
    }
    int n = static_cast<int>(claimed);
    entries = new Entry[n > 0 ? n : 1];
    for (int i = 0; i < n; ++i) {
        unsigned char record[EntrySize];
        if (std::fread(record, 1, EntrySize, file) != EntrySize) {
            _status = std::ferror(file) != 0 ? Status::Unreadable : Status::CutShort;
            return "Couldn't read file entries";
        }
        std::memcpy(entries[i].name, record, NameSize);
        entries[i].offset = LittleEndian::getU32(record + NameSize);
        entries[i].size = LittleEndian::getU32(record + NameSize + 4);
    }
    count = n;
    return nullptr;
}

} // namespace wv
} // namespace kw
