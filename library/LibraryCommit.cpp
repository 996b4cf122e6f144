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

String temporaryOf(const std::string& name) {
    String temporary;
    temporary.format("%s.tmp", name.c_str());
    return temporary;
}

// At most limit bytes; false when the file cannot be read or is longer.
bool readAtMost(const char* name, std::streamsize limit, std::string& bytes) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(static_cast<size_t>(limit) + 1, '\0');
    in.read(&bytes[0], limit + 1);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return !in.bad() && static_cast<std::streamsize>(bytes.size()) <= limit;
}

bool holds(const char* file, const Entry& entry) {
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
bool readRecord(std::vector<Entry>& entries) {
    std::string text;
    if (!readAtMost(CommitRecordName, RecordLimit, text)) {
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

void removeTemporaries(const std::vector<Entry>& entries, FileServices& fileServices) {
    for (const Entry& entry : entries) {
        removeIfThere(temporaryOf(entry.name), fileServices);
    }
}

// Every file of the record in its place, then the record goes. undoable: nothing old is replaced yet by this
// process, so a first refusal can still drop the save (the record first, so that no start finishes it).
bool putInPlace(const std::vector<Entry>& entries, bool undoable, FileServices& fileServices) {
    bool replaced = false;
    for (const Entry& entry : entries) {
        if (holds(entry.name.c_str(), entry)) {
            continue;
        }
        const String temporary = temporaryOf(entry.name);
        if (!holds(temporary.getText(), entry)) {
            Util::printf("Couldn't finish saving %s: its new bytes are lost\n", entry.name.c_str());
            continue;
        }
        if (fileServices.replaceFile(temporary, String(entry.name.c_str()))) {
            replaced = true;
            continue;
        }
        if (undoable && !replaced) {
            Util::printf("Couldn't replace %s; the previous file is kept\n", entry.name.c_str());
            fileServices.removeFile(String(CommitRecordName));
            removeTemporaries(entries, fileServices);
            return false;
        }
        Util::printf("Couldn't replace %s; the next start finishes the save\n", entry.name.c_str());
        return false;
    }
    // A file that already held the new bytes leaves its temporary file behind.
    removeTemporaries(entries, fileServices);
    fileServices.removeFile(String(CommitRecordName));
    return true;
}

// Written and flushed; false (logged, nothing left behind) otherwise.
bool writeTemporary(const LibraryFile& file, FileServices& fileServices) {
    const String temporary = temporaryOf(file.name);
    switch (fileServices.writeFile(temporary, file.bytes)) {
    case FileServices::WriteResult::NotOpened:
        Util::printf("Couldn't open %s\n", file.name);
        return false;
    case FileServices::WriteResult::Incomplete:
        Util::printf("Couldn't write %s; the previous file is kept\n", file.name);
        return false;
    case FileServices::WriteResult::Written:
        break;
    }
    if (!fileServices.flushFile(temporary)) {
        Util::printf("Couldn't write %s; the previous file is kept\n", file.name);
        fileServices.removeFile(temporary);
        return false;
    }
    return true;
}

} // namespace

bool commitLibraryFiles(const std::vector<LibraryFile>& files, FileServices& fileServices) {
    std::vector<Entry> entries;
    for (const LibraryFile& file : files) {
        if (!writeTemporary(file, fileServices)) {
            removeTemporaries(entries, fileServices);
            return false;
        }
        entries.push_back({file.name, file.bytes.size(), checksumOf(file.bytes)});
    }
    for (const LibraryFile& file : files) {
        if (FileServices::isProtected(String(file.name))) {
            Util::printf("Couldn't replace %s; the previous file is kept\n", file.name);
            removeTemporaries(entries, fileServices);
            return false;
        }
    }
    // The commit point: from the moment the record is on the disk, this save is the library.
    const String record(CommitRecordName);
    if (fileServices.writeFile(record, recordText(entries)) != FileServices::WriteResult::Written ||
        !fileServices.flushFile(record)) {
        Util::printf("Couldn't write %s; the previous files are kept\n", CommitRecordName);
        removeIfThere(record, fileServices);
        removeTemporaries(entries, fileServices);
        return false;
    }
    return putInPlace(entries, true, fileServices);
}

bool finishCommittedSave(FileServices& fileServices) {
    std::vector<Entry> entries;
    if (!readRecord(entries)) {
        return false;
    }
    Util::printf("Finishing the library's last save\n");
    putInPlace(entries, false, fileServices);
    return true;
}

void settleEarlierSave(const std::vector<const char*>& names, FileServices& fileServices) {
    if (finishCommittedSave(fileServices)) {
        return;
    }
    bool removed = removeIfThere(String(CommitRecordName), fileServices);
    for (const char* name : names) {
        removed = removeIfThere(temporaryOf(name), fileServices) || removed;
    }
    if (removed) {
        Util::printf("Removed what an unfinished save of the library left\n");
    }
}

} // namespace kw::wv
