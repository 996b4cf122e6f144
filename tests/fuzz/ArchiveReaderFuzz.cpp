// A received .pfa as it comes by mail: the entry table, a stream over every entry the reader accepts and the
// extraction of each into the scratch folder. Whatever the reader accepts must deliver exactly the entry's bytes.
#include "archive/ArchiveReader.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using kw::wv::ArchiveReader;
using kw::wv::FuzzScratch;

namespace {

const size_t HeaderSize = 12;
const size_t EntrySize = 72;
const size_t NameSize = 64;

uint32_t readUint32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "ArchiveReaderFuzz: %s (entry \"%s\")\n", what, name.c_str());
    std::abort();
}

// The names in the table records that lie inside the input, whatever the header claims.
std::vector<std::string> tableNames(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    for (size_t at = HeaderSize; at + EntrySize <= size; at += EntrySize) {
        const char* name = reinterpret_cast<const char*>(data + at);
        names.push_back(std::string(name, strnlen(name, NameSize)));
    }
    return names;
}

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

// A name the reader must refuse, and whose refusal is safe to try: even a reader that wrongly accepted it could
// not write outside the scratch folder.
bool isHarmlessRefusal(const std::string& name) {
    return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos && !isPlainName(name);
}

std::string readAll(std::istream& in) {
    std::string bytes;
    char block[1000];
    while (in.read(block, sizeof block), in.gcount() > 0) {
        bytes.append(block, static_cast<size_t>(in.gcount()));
    }
    return bytes;
}

std::string readFile(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char block[1000];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
            bytes.append(block, got);
        }
        std::fclose(file);
    }
    return bytes;
}

void checkEntry(ArchiveReader& reader, const std::string& name, const uint8_t* data, size_t size) {
    const ArchiveReader::File* file = reader.getFile(name.c_str());
    if (file == nullptr) {
        return;
    }
    if (static_cast<uint64_t>(file->offset) + file->size > size) {
        fail("accepted an entry beyond the end of the file", name);
    }
    std::string expected(reinterpret_cast<const char*>(data) + file->offset, file->size);
    std::unique_ptr<std::istream> stream(reader.createStream(name.c_str()));
    if (stream == nullptr || readAll(*stream) != expected) {
        fail("stream does not deliver the entry's bytes", name);
    }
    std::string copy = FuzzScratch::getPath("extracted");
    if (!reader.extractFile(name.c_str(), copy.c_str()) || readFile(copy) != expected) {
        fail("extraction does not copy the entry's bytes", name);
    }
}

// Extraction under the entry's own name lands in the folder given, here one inside the scratch folder.
void checkOwnNameExtraction(ArchiveReader& reader, const std::string& name, const uint8_t* data) {
    const ArchiveReader::File* file = reader.getFile(name.c_str());
    if (file == nullptr || !(isPlainName(name) || isHarmlessRefusal(name))) {
        return;
    }
    std::string folder = FuzzScratch::getPath("work");
    if (mkdir(folder.c_str(), 0700) != 0) {
        fail("cannot make the extraction folder", name);
    }
    bool extracted = reader.extractInto(name.c_str(), kw::String(folder.c_str()));
    if (isPlainName(name)) {
        std::string expected(reinterpret_cast<const char*>(data) + file->offset, file->size);
        if (!extracted || readFile(folder + "/" + name) != expected) {
            fail("extraction under the entry's name does not copy its bytes", name);
        }
    } else if (extracted) {
        fail("extracted a name that is not a plain file name", name);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzScratch::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = FuzzScratch::write("input.pfa", data, size);
    ArchiveReader reader(path.c_str());
    std::vector<std::string> names = tableNames(data, size);
    if (reader.getCount() > static_cast<int>(names.size())) {
        fail("more entries than the file has records", "");
    }
    if (size >= HeaderSize && static_cast<uint32_t>(reader.getCount()) > readUint32(data + 8)) {
        fail("more entries than the header claims", "");
    }
    for (const std::string& name : names) {
        checkEntry(reader, name, data, size);
        checkOwnNameExtraction(reader, name, data);
    }
    FuzzScratch::clean();
    return 0;
}
