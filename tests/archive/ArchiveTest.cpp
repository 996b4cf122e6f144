/*
 * Checks that archives written by ArchiveBuilder come back unchanged through ArchiveReader, and
 * that malformed ones are refused with the expected log lines. An archive is an 8-byte header, a
 * little-endian entry count at offset 8, 72-byte records from offset 12, then the data the records
 * point to. A builder gathers entries in memory and puts them on disk in write(), while a reader
 * loads the table when constructed and hands out streams by name. The byte helpers here build and
 * parse that layout on their own, so an error shared by builder and reader still shows. Log text
 * accumulates within a test, hence clearLog() before a message is checked alone.
 */
#include "ArchiveTestSupport.h"

#include "archive/ArchiveBuilder.h"
#include "archive/ArchiveReader.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

namespace kw {
namespace wv {
namespace {

using testing::pattern;
using kw::test::readFile;
using kw::test::writeFile;
using ArchiveTest = testing::ScratchTest;

std::string uint32Bytes(uint32_t v) {
    // Lowest byte first: 0x0102 becomes 02 01 00 00. The initializer list keeps zero bytes, which
    // a C string would end at.
    return std::string({static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                        static_cast<char>(v >> 24)});
}

uint32_t uint32At(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and
        // fill the higher bits with ones.
        v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    }
    return v;
}

// The length 4 is needed because the literal begins with a NUL and would otherwise count as empty.
const std::string header = std::string("kw00") + std::string("\x00\x00\x80\x3f", 4);

std::string entryBytes(const std::string& name, uint32_t offset, uint32_t size) {
    std::string field = name;
    // Pads with NULs to the 64-byte name field, and a name of exactly 64 characters gets no NUL at
    // all. With two 4-byte numbers the record is 72 bytes.
    field.resize(64, '\0');
    return field + uint32Bytes(offset) + uint32Bytes(size);
}

// The offset counts from the start of the file, not from the end of the table.
struct Stored {
    std::string name;
    uint32_t offset, size;
};

// The entry records the file holds, read without the classes under test.
std::vector<Stored> tableOf(const std::string& bytes) {
    std::vector<Stored> table;
    // Without 12 bytes there is no complete count to read, and the unsigned subtraction below
    // would wrap to a huge number.
    if (bytes.size() < 12) {
        return table;
    }
    // Trusts the count only as far as whole records fit: a 228-byte file claiming 5 entries yields
    // (228 - 12) / 72 = 3. This keeps the reads below inside the string.
    uint32_t n = std::min<uint32_t>(uint32At(bytes, 8), static_cast<uint32_t>((bytes.size() - 12) / 72));
    for (uint32_t i = 0; i < n; ++i) {
        size_t at = 12 + 72 * i;
        std::string name = bytes.substr(at, 64);
        // The name ends at its first NUL, or fills all 64 bytes if there is none.
        name.resize(name.find('\0') == std::string::npos ? 64 : name.find('\0'));
        table.push_back({name, uint32At(bytes, at + 64), uint32At(bytes, at + 68)});
    }
    return table;
}

std::string contentsOf(ArchiveReader& reader, const char* name) {
    std::unique_ptr<std::istream> in(reader.createStream(name));
    if (!in) {
        return "<none>";
    }
    std::string text;
    // Reads with get() because >> would skip whitespace bytes in binary data.
    for (char c; in->get(c);) {
        text += c;
    }
    return text;
}

bool addBytes(ArchiveBuilder& builder, const char* name, const std::string& bytes) {
    // The source is gone when this returns, well before write(), so addFile() has to read it to
    // the end at once.
    std::istringstream source(bytes);
    return builder.addFile(name, source);
}

TEST_F(ArchiveTest, EmptyArchiveIsTheHeaderAlone) {
    std::string name = path("empty.pfa");
    ArchiveBuilder builder(name.c_str());
    ASSERT_TRUE(builder.write());
    // Twelve bytes in all: the header and a count of zero.
    EXPECT_EQ(readFile(name), header + std::string(4, '\0'));
    ArchiveReader reader(name.c_str());
    EXPECT_EQ(reader.getCount(), 0);
    EXPECT_EQ(log(), "");
}

TEST_F(ArchiveTest, TwoEntriesFollowTheTableFromOffset156) {
    std::string name = path("two.pfa");
    ArchiveBuilder builder(name.c_str());
    ASSERT_TRUE(addBytes(builder, "instance", pattern(10, 1)));
    ASSERT_TRUE(addBytes(builder, "texture", pattern(20, 2)));
    ASSERT_TRUE(builder.write());

    std::string bytes = readFile(name);
    // The table ends at 12 + 2 · 72 = 156, and the data adds 10 + 20 bytes.
    ASSERT_EQ(bytes.size(), 186u);
    EXPECT_EQ(bytes.substr(0, 8), header);
    std::vector<Stored> table = tableOf(bytes);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].offset, 156u);
    EXPECT_EQ(table[1].offset, 156u + table[0].size);
    for (const Stored& entry : table) {
        // Looks contents up by name because the order of the records follows the hash table, not
        // the calls.
        EXPECT_EQ(bytes.substr(entry.offset, entry.size), entry.name == "instance" ? pattern(10, 1) : pattern(20, 2));
    }

    ArchiveReader reader(name.c_str());
    EXPECT_EQ(reader.getCount(), 2);
    EXPECT_EQ(contentsOf(reader, "instance"), pattern(10, 1));
    EXPECT_EQ(contentsOf(reader, "texture"), pattern(20, 2));
    EXPECT_EQ(log(), "");
}

TEST_F(ArchiveTest, EntryOrderFollowsTheHashTableNotTheCalls) {
    const char* names[] = {"b", "a", "tex0001", "instance", "texture", "mesh.msh", "walk.mot", "zz"};
    HashTable<int> order;
    std::vector<String> keys(std::begin(names), std::end(names));
    // Addresses are taken only after the vector is complete, as growing it would move the strings
    // the table was given.
    for (String& key : keys) {
        order.put(&key, 0);
    }
    std::vector<std::string> expected;
    for (auto it = order.getIterator(); it.getKey() != nullptr; it.next()) {
        expected.push_back(static_cast<const String*>(it.getKey())->getText());
    }
    std::string forward = path("forward.pfa"), backward = path("backward.pfa");
    // The same eight entries go in forwards and backwards, and both files must be identical byte
    // for byte.
    ArchiveBuilder first(forward.c_str()), second(backward.c_str());
    for (int i = 0; i < 8; ++i) {
        addBytes(first, names[i], names[i]);
        addBytes(second, names[7 - i], names[7 - i]);
    }
    ASSERT_TRUE(first.write());
    ASSERT_TRUE(second.write());
    std::string bytes = readFile(forward);
    EXPECT_EQ(readFile(backward), bytes);
    std::vector<std::string> stored;
    // Data begins right after eight records, at 588. Entries must be packed in table order without
    // gaps, so the running offset ends at the file size.
    uint32_t next = 12 + 72 * 8;
    for (const Stored& entry : tableOf(bytes)) {
        stored.push_back(entry.name);
        EXPECT_EQ(entry.offset, next);
        next += entry.size;
    }
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(next, bytes.size());
}

TEST_F(ArchiveTest, BrokenHeadersAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // Each case breaks one thing and leaves what comes before it valid, so its message shows which
    // check fired. The huge count would be -1 as a signed int, and its table size overflows 32
    // bits. The last case lacks a single byte of its only record.
    const Case cases[] = {
        {"short header", header + std::string(3, '\0'), "Couldn't read header"},
        {"empty file", "", "Couldn't read header"},
        {"foreign magic", "PK\x03\x04" + header.substr(4) + uint32Bytes(0), "Invalid magic number"},
        {"version 2.0", std::string("kw00\x00\x00\x00\x40", 8) + uint32Bytes(0), "Invalid version number"},
        {"5 claimed, 3 stored",
         header + uint32Bytes(5) + entryBytes("a", 0, 0) + entryBytes("b", 0, 0) + entryBytes("c", 0, 0),
         "Couldn't read file entries"},
        {"huge count", header + uint32Bytes(0xffffffffu) + entryBytes("a", 0, 0), "Couldn't read file entries"},
        {"count past the end by one byte", header + uint32Bytes(1) + entryBytes("a", 0, 0).substr(0, 71),
         "Couldn't read file entries"},
    };
    for (const Case& c : cases) {
        std::string name = path("broken.pfa");
        writeFile(name, c.bytes);
        clearLog();
        Archive archive(name.c_str());
        // Both outputs start with junk, so a failed open() has to reset them to null and 0 rather
        // than leave them alone. The pointer is never dereferenced.
        Archive::Entry* entries = reinterpret_cast<Archive::Entry*>(1);
        int count = -1;
        EXPECT_FALSE(archive.open(entries, count)) << c.what;
        EXPECT_EQ(entries, nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(log(), "Archive::open(\"" + name + "\"):  " + c.error + "\n") << c.what;

        clearLog();
        ArchiveReader reader(name.c_str());
        EXPECT_EQ(reader.getCount(), 0);
        // The reader adds its own line after the one from Archive::open(), and then stays usable
        // with no entries.
        EXPECT_EQ(log(), "Archive::open(\"" + name + "\"):  " + c.error + "\n" +
                             "ArchiveReader::open()  Couldn't read file entries from archive \"" + name + "\"\n");
    }
}

TEST_F(ArchiveTest, MissingArchiveGivesAnEmptyReader) {
    std::string name = path("absent.pfa");
    ArchiveReader reader(name.c_str());
    EXPECT_EQ(reader.getCount(), 0);
    EXPECT_EQ(log(), "Archive::open()  Couldn't open archive \"" + name + "\"\n" +
                         "ArchiveReader::open()  Couldn't read file entries from archive \"" + name + "\"\n");
    clearLog();
    // A reader whose archive never opened still answers lookups, with null and a logged miss.
    EXPECT_EQ(reader.createStream("instance"), nullptr);
    EXPECT_EQ(log(), "ArchiveReader::createStream()  archive \"" + name + "\" doesn't contain file \"instance\"\n");
}

TEST_F(ArchiveTest, ReaderRefusesEntriesBeyondTheFileAndKeepsTheFirstOfAName) {
    std::string name = path("hand.pfa");
    // The data starts at 372 and is 7 bytes long, so the file ends at 379.
    uint32_t data = 12 + 72 * 5;
    std::string full64(64, 'n');
    // "far" has a size chosen so that 372 + 0xfffffff0 wraps to 356 in 32 bits and would look as
    // if it fitted. "edge" ends exactly at 379 and must be accepted. The long name shares its byte
    // with "edge", so overlapping entries are allowed.
    writeFile(name, header + uint32Bytes(5) + entryBytes("ok", data, 4) + entryBytes("ok", data + 4, 2) +
                        entryBytes("far", data, 0xfffffff0u) + entryBytes("edge", data + 4, 3) +
                        entryBytes(full64, data + 6, 1) + "abcdefg");
    ArchiveReader reader(name.c_str());
    EXPECT_EQ(log(), "ArchiveReader::open()   Couldn't add archive file \"ok\"\n"
                     "ArchiveReader::open()  archive file \"far\" lies beyond the end of archive \"" +
                         name + "\"\n");
    // Five records less the second "ok" and "far". A bad record is dropped alone and does not cost
    // the others.
    EXPECT_EQ(reader.getCount(), 3);
    EXPECT_EQ(contentsOf(reader, "ok"), "abcd");
    EXPECT_EQ(contentsOf(reader, "edge"), "efg");
    EXPECT_EQ(contentsOf(reader, full64.c_str()), "g"); // a name filling its whole field has no NUL
    EXPECT_EQ(contentsOf(reader, "far"), "<none>");
}

TEST_F(ArchiveTest, StreamsOfOneReaderAreIndependent) {
    std::string name = path("two.pfa");
    {
        ArchiveBuilder builder(name.c_str());
        addBytes(builder, "one", pattern(5000, 1));
        addBytes(builder, "two", pattern(5000, 2));
        builder.write();
    }
    std::unique_ptr<std::istream> one, two;
    {
        // The reader is destroyed before the first byte is read, so the streams may not depend on
        // it.
        ArchiveReader reader(name.c_str());
        one.reset(reader.createStream("one"));
        two.reset(reader.createStream("two"));
    }
    std::string a, b;
    // Alternates between the streams byte by byte. If they shared one file position, the two
    // contents would come out mixed.
    for (char c, d; one->get(c) && two->get(d);) {
        a += c;
        b += d;
    }
    EXPECT_EQ(a, pattern(5000, 1));
    EXPECT_EQ(b, pattern(5000, 2));
}

TEST_F(ArchiveTest, BuilderKeepsTheFirstOfADuplicate) {
    std::string name = path("dup.pfa");
    ArchiveBuilder builder(name.c_str());
    EXPECT_TRUE(addBytes(builder, "instance", "first"));
    // A duplicate in addFile() still returns true and only logs, with the first contents kept.
    // addEntry() below returns false for the same name.
    EXPECT_TRUE(addBytes(builder, "instance", "second"));
    EXPECT_EQ(log(), "ArchiveBuilder::addFile:  \"instance\" is already in archive\n");
    EXPECT_FALSE(builder.addEntry("instance"));
    ASSERT_TRUE(builder.write());
    ArchiveReader reader(name.c_str());
    EXPECT_EQ(reader.getCount(), 1);
    EXPECT_EQ(contentsOf(reader, "instance"), "first");
}

TEST_F(ArchiveTest, BuilderFailuresAreLogged) {
    std::string name = path("built.pfa");
    ArchiveBuilder builder(name.c_str());
    std::string missing = path("no-such-picture.jpg");
    EXPECT_FALSE(builder.addFile("texture", missing.c_str()));
    EXPECT_EQ(log(), "ArchiveBuilder::addFile()  couldn't open file \"" + missing + "\"\n");
    clearLog();
    EXPECT_EQ(builder.createStream("texture"), nullptr);
    EXPECT_EQ(log(), "ArchiveBuilder::createStream()   no file \"texture\"\n");
    clearLog();
    // The builder refuses 64 characters and accepts 63, leaving room for a closing NUL, although
    // the reader copes with a name that fills the field.
    std::string longName(64, 'x');
    EXPECT_FALSE(addBytes(builder, longName.c_str(), "data"));
    EXPECT_TRUE(addBytes(builder, longName.substr(1).c_str(), "data"));
    EXPECT_EQ(builder.getCount(), 1);
    EXPECT_EQ(log(), "ArchiveBuilder::addFile:  \"" + longName + "\" is too long for an archive entry\n");
    clearLog();
    // Constructing a builder on an unreachable path goes unnoticed; the failure appears only in
    // write().
    ArchiveBuilder nowhere(path("no-such-folder/x.pfa").c_str());
    EXPECT_FALSE(nowhere.write());
    EXPECT_EQ(log(), "Couldn't open file \"" + path("no-such-folder/x.pfa") + "\"\n");
}

TEST_F(ArchiveTest, BuilderTakesFilesStreamsAndRewrites) {
    std::string picture = path("face.jpg");
    writeFile(picture, pattern(3000, 9));
    std::string name = path("mail.pfa");
    ArchiveBuilder builder(name.c_str());
    ASSERT_TRUE(builder.addFile("texture", picture.c_str()));
    // addEntry() makes an empty entry that createStream() can then fill. The block ends the stream
    // before write(), so no text is still held back in it.
    ASSERT_TRUE(builder.addEntry("instance"));
    {
        std::unique_ptr<std::ostream> out(builder.createStream("instance"));
        *out << "INSTANCE inst0000 " << 3 << ' ' << 0.5f;
    }
    ASSERT_TRUE(builder.write());
    std::string once = readFile(name);
    // Writing does not use up the entries, and a second write() replaces the file instead of
    // adding to it.
    ASSERT_TRUE(builder.write());
    EXPECT_EQ(readFile(name), once);
    ArchiveReader reader(name.c_str());
    EXPECT_EQ(contentsOf(reader, "texture"), pattern(3000, 9));
    EXPECT_EQ(contentsOf(reader, "instance"), "INSTANCE inst0000 3 0.5");
}

TEST_F(ArchiveTest, ExtractionCopiesEntriesAndStaysInItsFolder) {
    std::filesystem::create_directories(path("work"));
    std::string name = path("mail.pfa");
    // Covers a parent path, an absolute path, a drive prefix, a backslash, the bare parent and an
    // empty name, so Windows and Unix spellings are both refused wherever the test runs.
    const char* unsafe[] = {"../escaped", "/tmp/escaped", "C:escaped", "sub\\escaped", "..", ""};
    {
        ArchiveBuilder builder(name.c_str());
        addBytes(builder, "texture", pattern(9000, 4));
        addBytes(builder, "empty", "");
        for (const char* entry : unsafe) {
            addBytes(builder, entry, "evil");
        }
        ASSERT_TRUE(builder.write());
    }
    ArchiveReader reader(name.c_str());
    writeFile(path("tex0001"), "an older, longer picture that must be replaced");
    EXPECT_TRUE(reader.extractFile("texture", path("tex0001").c_str()));
    EXPECT_EQ(readFile(path("tex0001")), pattern(9000, 4));
    EXPECT_TRUE(reader.extractFile("empty", path("empty-copy").c_str()));
    // An entry of zero bytes must still create a file, so its existence is checked apart from its
    // contents.
    EXPECT_TRUE(std::filesystem::exists(path("empty-copy")));
    EXPECT_EQ(readFile(path("empty-copy")), "");
    EXPECT_FALSE(reader.extractFile("texture", path("no-such-folder/x").c_str()));
    // An unwritable target makes extractFile() return false without a log line, unlike a missing
    // entry below.
    EXPECT_EQ(log(), "");

    EXPECT_FALSE(reader.extractFile("absent", path("absent").c_str()));
    EXPECT_EQ(log(), "ArchiveReader::createStream()  archive \"" + name + "\" doesn't contain file \"absent\"\n");

    const String work(path("work").c_str());
    // extractFile() takes the full target path from the caller, whereas extractInto() builds it
    // from the entry's own name. That is why only the latter screens names.
    EXPECT_TRUE(reader.extractInto("texture", work));
    EXPECT_EQ(readFile(path("work/texture")), pattern(9000, 4));
    for (const char* entry : unsafe) {
        clearLog();
        EXPECT_FALSE(reader.extractInto(entry, work)) << entry;
        EXPECT_EQ(log(), std::string("ArchiveReader::extractInto()  refusing to extract \"") + entry +
                             "\" outside its folder\n");
    }
    // This is where "../escaped" would land, one level above the work folder. The listing below
    // then shows that the one legitimate entry is all that was created there.
    EXPECT_FALSE(std::filesystem::exists(path("escaped")));
    std::vector<std::string> made;
    for (const auto& item : std::filesystem::directory_iterator(path("work"))) {
        made.push_back(item.path().filename().string());
    }
    EXPECT_EQ(made, std::vector<std::string>{"texture"});
}

// Archives arrive by mail: every truncation and every corrupted byte must be survived, with each stream reading
// at most what its entry holds.
TEST_F(ArchiveTest, DamagedArchivesNeverCrash) {
    std::string good = path("good.pfa");
    {
        ArchiveBuilder builder(good.c_str());
        addBytes(builder, "instance", pattern(40, 1));
        addBytes(builder, "texture", pattern(70, 2));
        addBytes(builder, "extra", "");
        ASSERT_TRUE(builder.write());
    }
    std::string original = readFile(good);
    std::string damaged = path("damaged.pfa");
    std::string target = path("out");
    auto readEverything = [&](const std::string& bytes) {
        writeFile(damaged, bytes);
        ArchiveReader reader(damaged.c_str());
        // Names come from the damaged bytes themselves, so the reader is asked for whatever the
        // damage turned them into.
        std::vector<Stored> table = tableOf(bytes);
        for (const Stored& entry : table) {
            std::string text = contentsOf(reader, entry.name.c_str());
            // Refusing an entry is a valid outcome. If a stream is given, it must stay within the
            // recorded size and the file.
            if (text != "<none>") {
                EXPECT_LE(text.size(), entry.size);
                // Adding in 64 bits keeps a corrupted offset and size from wrapping to a small sum
                // that would pass.
                EXPECT_LE(entry.offset + static_cast<uint64_t>(entry.size), bytes.size());
            }
        }
        // Runs the copy to disk on damaged input as well. Its result is ignored because success
        // and refusal are both acceptable.
        if (!table.empty()) {
            reader.extractFile(table[0].name.c_str(), target.c_str());
        }
        return reader.getCount();
    };
    // Cuts at every length from 0 up to one byte short of the whole, passing through header, table
    // and data.
    for (size_t length = 0; length < original.size(); ++length) {
        int count = readEverything(original.substr(0, length));
        EXPECT_LE(count, 3) << "cut at " << length;
    }
    for (size_t at = 0; at < original.size(); ++at) {
        // 0xff inverts the whole byte for a large change, while 0x01 shifts a number by one and so
        // probes off-by-one limits.
        for (int flip : {0xff, 0x01}) {
            std::string bytes = original;
            bytes[at] = static_cast<char>(bytes[at] ^ flip);
            readEverything(bytes);
        }
    }
    // The undamaged bytes must still give all three entries, the empty one included, which shows
    // that the helper itself does not cause refusals.
    EXPECT_EQ(readEverything(original), 3);
}

} // namespace
} // namespace wv
} // namespace kw
