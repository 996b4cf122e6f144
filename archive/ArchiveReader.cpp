/*
 * Loads an archive's entry table once, at construction, into heap records keyed by name, and
 * answers later requests from those records. A failed load leaves the table empty, so lookups then
 * find nothing. Streams and extractions take offset and size from a record and open the archive
 * file again by its name, so each has a read position of its own. Extraction into a folder checks
 * the stored name first, then runs the same copy loop as extraction to a given path.
 */
#include "archive/ArchiveReader.h"

#include "archive/BoundedFileInputStream.h"
#include "foundation/Path.h"
#include "foundation/Util.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kw {
namespace wv {

namespace {
// Entry names come from outside; as destinations they must stay plain names in the current directory.
bool isPlainFileName(const String& name) {
    if (name.getLength() == 0 || name == "." || name == "..") {
        return false;
    }
    // Both separators count on every platform, and a colon can name a drive on Windows: "a/b",
    // "a\b" and "c:x" are all turned down.
    return !name.contains('/') && !name.contains('\\') && !name.contains(':');
}
} // namespace

ArchiveReader::ArchiveReader(const char* fileName) : _archive(fileName) { open(); }

ArchiveReader::~ArchiveReader() {
    deleteValues(_files);
}

void ArchiveReader::open() {
    Archive::Entry* entries = nullptr;
    int count = 0;
    uint32_t fileSize = 0;
    if (!_archive.open(entries, count, fileSize)) {
        Util::printf("ArchiveReader::open()  Couldn't read file entries from archive \"%s\"\n",
                     _archive.getFileName().getText());
        return;
    }
    // One record per entry; the first of a name stays.
    for (int i = 0; i < count; ++i) {
        addFile(entries[i], fileSize);
    }
    delete[] entries;
}

bool ArchiveReader::addFile(const Archive::Entry& entry, uint32_t fileSize) {
    // A name that fills its whole field has no terminating NUL, so the search stops at NameSize
    // and the full width becomes the length.
    const void* nul = std::memchr(entry.name, '\0', Archive::NameSize);
    int length = nul != nullptr ? static_cast<int>(static_cast<const char*>(nul) - entry.name) : Archive::NameSize;
    File* file = new File{String(entry.name, 0, length), entry.offset, entry.size};
    // Summed in 64 bits because a 32-bit sum could wrap: offset 4294967280 plus size 32 gives
    // 4294967312 and is refused, where a wrapped 16 could pass.
    if (static_cast<uint64_t>(entry.offset) + entry.size > fileSize) {
        Util::printf("ArchiveReader::open()  archive file \"%s\" lies beyond the end of archive \"%s\"\n",
                     file->name.getText(), _archive.getFileName().getText());
        delete file;
        _cutShort = true;
        return false;
    }
    // The key is the name inside the record itself, so the record has to live as long as its place
    // in the table; one that put() turns down is deleted here.
    if (!_files.put(&file->name, file)) {
        Util::printf("ArchiveReader::open()   Couldn't add archive file \"%s\"\n", file->name.getText());
        delete file;
        return false;
    }
    return true;
}

Archive::Status ArchiveReader::getStatus() const {
    // CutShort replaces Opened alone; another status from the archive is passed on as it is.
    return _cutShort && _archive.getStatus() == Archive::Status::Opened ? Archive::Status::CutShort
                                                                         : _archive.getStatus();
}

const ArchiveReader::File* ArchiveReader::getFile(const char* name) const {
    File* file = nullptr;
    return _files.get(name, file) ? file : nullptr;
}

const ArchiveReader::File* ArchiveReader::findFile(const char* name) const {
    const File* file = getFile(name);
    if (file == nullptr) {
        Util::printf("ArchiveReader::createStream()  archive \"%s\" doesn't contain file \"%s\"\n",
                     _archive.getFileName().getText(), name);
    }
    return file;
}

BoundedFileInputStream* ArchiveReader::createStream(const char* name) {
    const File* file = findFile(name);
    if (file == nullptr) {
        return nullptr;
    }
    // Offsets and sizes were checked against the file, so they fit the stream's signed 32-bit window.
    return new BoundedFileInputStream(_archive.getFileName().getText(), static_cast<int>(file->offset),
                                      static_cast<int>(file->size));
}

bool ArchiveReader::extractFile(const char* name, const char* destination) {
    const File* file = findFile(name);
    if (file == nullptr) {
        return false;
    }
    BoundedFileInputStream source(_archive.getFileName().getText(), static_cast<int>(file->offset),
                                  static_cast<int>(file->size));
    _writeError = 0;
    std::FILE* target = std::fopen(destination, "wb");
    if (target == nullptr) {
        _writeError = errno;
        return false;
    }
    // A short copy (a read error, a full disk) is a failed extraction, not a shorter file.
    char block[BoundedFileInputStream::BufferSize];
    uint32_t copied = 0;
    bool written = true;
    while (written) {
        // A 10000-byte entry arrives as 4096, 4096 and 1808 bytes. The short last read also sets
        // the stream's fail state, so the loop goes by gcount(), which is 0 on the next round and
        // ends it.
        source.read(block, sizeof block);
        size_t got = static_cast<size_t>(source.gcount());
        if (got == 0) {
            break;
        }
        written = std::fwrite(block, 1, got, target) == got;
        copied += static_cast<uint32_t>(got);
    }
    // Some runtimes' fclose reports success after its last flush failed (a full disk): flush first.
    bool flushed = written && std::fflush(target) == 0;
    if (!written || !flushed) {
        _writeError = errno;
    }
    // Closed even after a failed write, but only once errno is saved, since fclose() may change
    // it; a close error is recorded only when nothing failed before.
    bool closed = std::fclose(target) == 0;
    if (flushed && !closed) {
        _writeError = errno;
    }
    return written && flushed && closed && copied == file->size;
}

bool ArchiveReader::extractInto(const char* name, const String& folder) {
    const File* file = findFile(name);
    if (file == nullptr) {
        return false;
    }
    if (!isPlainFileName(file->name)) {
        Util::printf("ArchiveReader::extractInto()  refusing to extract \"%s\" outside its folder\n", name);
        return false;
    }
    return extractFile(name, inFolder(folder, name).getText());
}

} // namespace wv
} // namespace kw
