/*
 * Collects named byte buffers in memory and writes them out as one archive file. addFile registers
 * a name through addEntry, then copies the source into that entry through a stream from
 * createStream. Nothing reaches the disk until write(), which emits the header, the table and the
 * contents in that order. Table and contents come from two separate walks over the same hash
 * table, so the table must not change between them, or the offsets would no longer match the
 * bytes.
 */
#include "archive/ArchiveBuilder.h"

#include "archive/LittleEndian.h"
#include "foundation/Util.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace kw {
namespace wv {

ArchiveBuilder::ArchiveBuilder(const char* fileName) : _archive(fileName) {}

ArchiveBuilder::~ArchiveBuilder() {
    // Frees the File objects; each holds its own name and contents, so no separate key needs
    // freeing.
    deleteValues(_files);
}

// Adds an empty entry to be filled through createStream. One left unfilled is still written, with
// size 0.
bool ArchiveBuilder::addEntry(const char* name) {
    String probe(name);
    if (_files.containsKey(&probe)) {
        Util::printf("ArchiveBuilder::addFile:  \"%s\" is already in archive\n", name);
        return false;
    }
    // The name field holds 64 bytes and readers stop at the first NUL, so longer names cannot be stored.
    if (Util::strlen(name) > MaxNameLength) {
        Util::printf("ArchiveBuilder::addFile:  \"%s\" is too long for an archive entry\n", name);
        return false;
    }
    File* file = new File{String(name), Dar<char>()};
    file->contents.setRaw(true);
    // The key points at the name inside the File itself. If the table refuses it, the File is
    // still owned here and has to be deleted.
    if (!_files.put(&file->name, file)) {
        Util::printf("ArchiveBuilder::addFile:  \"%s\" failed for unknown reason\n", name);
        delete file;
        return false;
    }
    return true;
}

// The caller deletes the stream, as addFile does, while the bytes stay in the File that the
// builder owns. An unknown name gives null.
MemoryOutputStream* ArchiveBuilder::createStream(const char* name) {
    File* file = nullptr;
    if (!_files.get(name, file)) {
        Util::printf("ArchiveBuilder::createStream()   no file \"%s\"\n", name);
        return nullptr;
    }
    return new MemoryOutputStream(&file->contents);
}

bool ArchiveBuilder::addFile(const char* name, std::istream& source) {
    // A duplicate keeps the first contents; addEntry has logged it.
    if (!addEntry(name)) {
        // addEntry also fails for a name that is too long or cannot be stored. Looking the name up
        // again separates these cases: a duplicate is found and reports success, the others report
        // false.
        String probe(name);
        return _files.containsKey(&probe);
    }
    std::ostream* target = createStream(name);
    if (target == nullptr) {
        Util::printf("ArchiveBuilder::addFile()  couldn't create stream\n");
        return false;
    }
    // Copied until a read delivers nothing.
    char block[1024];
    for (;;) {
        source.read(block, sizeof block);
        // A short last block is still written. A source of 2500 bytes gives 1024, 1024, 452 and
        // then 0, which ends the loop.
        std::streamsize got = source.gcount();
        if (got < 1) {
            break;
        }
        target->write(block, got);
    }
    delete target;
    return true;
}

bool ArchiveBuilder::addFile(const char* name, const char* path) {
    // Binary mode keeps Windows from translating line ends or stopping at a Ctrl-Z byte. Opening
    // comes before addEntry, so a missing file leaves no empty entry behind.
    std::ifstream source(path, std::ios::in | std::ios::binary);
    if (!source.is_open()) {
        Util::printf("ArchiveBuilder::addFile()  couldn't open file \"%s\"\n", path);
        return false;
    }
    return addFile(name, source);
}

bool ArchiveBuilder::write() {
    // Opening with "wb" empties an existing file of that name at once.
    std::FILE* file = std::fopen(_archive.getFileName().getText(), "wb");
    if (file == nullptr) {
        Util::printf("Couldn't open file \"%s\"\n", _archive.getFileName().getText());
        return false;
    }
    // A failed write of the header, table or contents (a full disk) must not pass for a good archive.
    bool written = writeTable(file) && writeContents(file);
    // Some C libraries' fclose reports success after a final flush that failed: the flush is asked on its own.
    written = written && std::fflush(file) == 0;
    // Kept apart from the && chain above so that the file is closed even after a failed write.
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        Util::printf("ArchiveBuilder::write()  couldn't write file \"%s\"\n", _archive.getFileName().getText());
        return false;
    }
    return true;
}

bool ArchiveBuilder::writeTable(std::FILE* file) {
    // These first 8 bytes must equal the magic number and version that Archive::readTable
    // compares; the count fills the last 4.
    unsigned char header[Archive::HeaderSize] = {'k', 'w', '0', '0', 0x00, 0x00, 0x80, 0x3F};
    int count = _files.getCount();
    LittleEndian::putU32(header + 8, static_cast<uint32_t>(count));
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header) {
        return false;
    }
    // Contents start right after the table. With two files of 5 and 7 bytes, the first offset is
    // 12 + 2 * 72 = 156, the second is 161, and the archive ends at 168.
    uint32_t offset = Archive::HeaderSize + Archive::EntrySize * static_cast<uint32_t>(count);
    for (auto it = _files.getIterator(); it.getKey() != nullptr; it.next()) {
        File* entry = nullptr;
        it.getValue(entry);
        // Zeroing the record supplies the NUL padding after the name; addEntry has already limited
        // the length that is copied.
        unsigned char record[Archive::EntrySize] = {};
        std::memcpy(record, entry->name.getText(), static_cast<size_t>(entry->name.getLength()));
        uint32_t size = static_cast<uint32_t>(entry->contents.getCount());
        LittleEndian::putU32(record + Archive::NameSize, offset);
        LittleEndian::putU32(record + Archive::NameSize + 4, size);
        if (std::fwrite(record, 1, sizeof record, file) != sizeof record) {
            return false;
        }
        offset += size;
    }
    return true;
}

// Writes the contents back to back, without padding, because writeTable advances each offset by
// exactly the previous size.
bool ArchiveBuilder::writeContents(std::FILE* file) {
    for (auto it = _files.getIterator(); it.getKey() != nullptr; it.next()) {
        File* entry = nullptr;
        it.getValue(entry);
        size_t size = static_cast<size_t>(entry->contents.getCount());
        // An empty entry adds no bytes; its record has size 0 and the same offset as the entry
        // after it.
        if (size > 0 && std::fwrite(entry->contents.getData(), 1, size, file) != size) {
            return false;
        }
    }
    return true;
}

} // namespace wv
} // namespace kw
