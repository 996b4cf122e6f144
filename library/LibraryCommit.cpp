#include "library/LibraryCommit.h"

#include "library/FileServices.h"
#include "foundation/Path.h"
#include "foundation/String.h"
#include "foundation/Util.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kw::wv {

const char* const CommitRecordName = "library.commit";

namespace {

const char* const RecordHeader = "Zintaro library save 1";
// A record names a few files; anything longer is not one of ours.
const std::streamsize RecordLimit = 4096;

struct Entry {
    std::string name;
    uint64_t size;
    uint32_t checksum;
};

// FNV-1a: enough to tell the bytes a save meant from what a crash or a power cut left.
uint32_t checksumOf(const std::string& bytes) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

std::string hex(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return text;
}

String inFolder(const String& folder, const std::string& name) {
    String path;
    path.format("%s/%s", folder.getText(), name.c_str());
    return path;
}

String temporaryOf(const String& folder, const std::string& name) { return inFolder(folder, name + ".tmp"); }

// At most limit bytes; false when the file cannot be read or is longer.
bool readAtMost(const String& name, std::streamsize limit, std::string& bytes) {
    std::ifstream in(Path(name).getText(), std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(static_cast<size_t>(limit) + 1, '\0');
    in.read(&bytes[0], limit + 1);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return !in.bad() && static_cast<std::streamsize>(bytes.size()) <= limit;
}

bool holds(const String& file, const Entry& entry) {
    std::string bytes;
    return readAtMost(file, static_cast<std::streamsize>(entry.size), bytes) && bytes.size() == entry.size &&
           checksumOf(bytes) == entry.checksum;
}

// A name in the working directory, not a way out of it.
bool isPlainName(const std::string& name) {
    if (name.empty() || name[0] == '.') {
        return false;
    }
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

std::string recordText(const std::vector<Entry>& entries) {
    std::string text = std::string(RecordHeader) + "\n";
    for (const Entry& entry : entries) {
        text += entry.name + " " + std::to_string(entry.size) + " " + hex(entry.checksum) + "\n";
    }
    return text + "end " + hex(checksumOf(text)) + "\n";
}

// False when there is no record or only what a crash or a power cut left of one: that save never happened.
bool readRecord(const String& folder, std::vector<Entry>& entries) {
    std::string text;
    if (!readAtMost(inFolder(folder, CommitRecordName), RecordLimit, text)) {
        return false;
    }
    const size_t end = text.rfind("end ");
    if (end == std::string::npos || text.substr(end) != "end " + hex(checksumOf(text.substr(0, end))) + "\n") {
        return false;
    }
    std::istringstream lines(text.substr(0, end));
    std::string line;
    if (!std::getline(lines, line) || line != RecordHeader) {
        return false;
    }
    entries.clear();
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Entry entry;
        if (!(fields >> entry.name >> entry.size >> std::hex >> entry.checksum) || !isPlainName(entry.name)) {
            return false;
        }
        entries.push_back(entry);
    }
    return true;
}

// True when there was a file to remove.
bool removeIfThere(const String& name, FileServices& fileServices) {
    if (!Util::exists(Path(name))) {
        return false;
    }
    fileServices.removeFile(name);
    return true;
}

void removeTemporaries(const String& folder, const std::vector<Entry>& entries, FileServices& fileServices) {
    for (const Entry& entry : entries) {
        removeIfThere(temporaryOf(folder, entry.name), fileServices);
    }
}

// Every file of the record in its place, then the record goes. undoable: nothing old is replaced yet by this
// process, so a first refusal can still drop the save (the record first, so that no start finishes it). A file
// that another program holds for a moment is waited for.
SaveResult putInPlace(const String& folder, const std::vector<Entry>& entries, bool undoable,
                      FileServices& fileServices) {
    const String record = inFolder(folder, CommitRecordName);
    bool replaced = false;
    for (const Entry& entry : entries) {
        const String target = inFolder(folder, entry.name);
        if (holds(target, entry)) {
            continue;
        }
        const String temporary = temporaryOf(folder, entry.name);
        if (!holds(temporary, entry)) {
            Util::printf("Couldn't finish saving %s: its new bytes are lost\n", entry.name.c_str());
            continue;
        }
        const FileResult put = fileServices.retrying([&] { return fileServices.replaceFile(temporary, target); });
        if (put) {
            replaced = true;
            continue;
        }
        if (undoable && !replaced) {
            Util::printf("Couldn't replace %s; the previous file is kept\n", entry.name.c_str());
            fileServices.removeFile(record);
            removeTemporaries(folder, entries, fileServices);
            return SaveResult::failed(put.fault, entry.name.c_str());
        }
        Util::printf("Couldn't replace %s; the next start finishes the save\n", entry.name.c_str());
        SaveResult late = SaveResult::failed(put.fault, entry.name.c_str());
        late.committed = true;
        return late;
    }
    // A file that already held the new bytes leaves its temporary file behind.
    removeTemporaries(folder, entries, fileServices);
    fileServices.removeFile(record);
    return SaveResult();
}

// Written and flushed; failed (logged, nothing left behind) otherwise.
SaveResult writeTemporary(const String& folder, const LibraryFile& file, FileServices& fileServices) {
    const String temporary = temporaryOf(folder, file.name);
    const FileResult written = fileServices.retrying([&] { return fileServices.writeFile(temporary, file.bytes); });
    if (!written) {
        if (written.opened) {
            Util::printf("Couldn't write %s; the previous file is kept\n", file.name);
        } else {
            Util::printf("Couldn't open %s\n", file.name);
        }
        return SaveResult::failed(written.fault, file.name);
    }
    const FileResult flushed = fileServices.retrying([&] { return fileServices.flushFile(temporary); });
    if (!flushed) {
        Util::printf("Couldn't write %s; the previous file is kept\n", file.name);
        fileServices.removeFile(temporary);
        return SaveResult::failed(flushed.fault, file.name);
    }
    return SaveResult();
}

} // namespace

String saveFailureText(const SaveResult& result) {
    if (result.refusal.getLength() > 0) {
        return result.refusal;
    }
    return faultText(result.fault, result.file);
}

SaveResult commitLibraryFiles(const String& folder, const std::vector<LibraryFile>& files, FileServices& fileServices) {
    std::vector<Entry> entries;
    for (const LibraryFile& file : files) {
        const SaveResult written = writeTemporary(folder, file, fileServices);
        if (!written) {
            removeTemporaries(folder, entries, fileServices);
            return written;
        }
        entries.push_back({file.name, file.bytes.size(), checksumOf(file.bytes)});
    }
    for (const LibraryFile& file : files) {
        if (FileServices::isProtected(inFolder(folder, file.name))) {
            Util::printf("Couldn't replace %s; the previous file is kept\n", file.name);
            removeTemporaries(folder, entries, fileServices);
            return SaveResult::failed(FileFault::ReadOnly, file.name);
        }
    }
    // The commit point: from the moment the record is on the disk, this save is the library.
    const String record = inFolder(folder, CommitRecordName);
    FileResult recorded = fileServices.retrying([&] { return fileServices.writeFile(record, recordText(entries)); });
    if (recorded) {
        recorded = fileServices.retrying([&] { return fileServices.flushFile(record); });
    }
    if (!recorded) {
        Util::printf("Couldn't write %s; the previous files are kept\n", CommitRecordName);
        removeIfThere(record, fileServices);
        removeTemporaries(folder, entries, fileServices);
        return SaveResult::failed(recorded.fault, CommitRecordName);
    }
    return putInPlace(folder, entries, true, fileServices);
}

bool finishCommittedSave(const String& folder, FileServices& fileServices) {
    std::vector<Entry> entries;
    if (!readRecord(folder, entries)) {
        return false;
    }
    Util::printf("Finishing the library's last save\n");
    putInPlace(folder, entries, false, fileServices);
    return true;
}

void settleEarlierSave(const String& folder, const std::vector<const char*>& names, FileServices& fileServices) {
    if (finishCommittedSave(folder, fileServices)) {
        return;
    }
    bool removed = removeIfThere(inFolder(folder, CommitRecordName), fileServices);
    for (const char* name : names) {
        removed = removeIfThere(temporaryOf(folder, name), fileServices) || removed;
    }
    if (removed) {
        Util::printf("Removed what an unfinished save of the library left\n");
    }
}

} // namespace kw::wv
