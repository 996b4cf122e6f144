/*
 * Checks the cipher streams against a plain XOR computed in the test itself, so the expected bytes
 * do not depend on the code being tested. Plain bytes go through an encrypting stream into a file,
 * a string stream or a recording buffer, and the stored result is compared with the same text
 * XORed with the repeating key. Decrypting streams then read such bytes back. The key position is
 * the state to watch: it has to run on across single characters, blocks and refills, and it starts
 * at zero for each new stream.
 */
#include "ArchiveTestSupport.h"

#include "archive/DecryptInputStream.h"
#include "archive/EncryptOutputStream.h"
#include "archive/FileKey.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace kw {
namespace wv {
namespace {

using testing::pattern;
using kw::test::readFile;
using CipherFileTest = testing::ScratchTest;

// Enciphers and deciphers alike, since a second XOR with the same key byte restores the first
// value. The start argument is the key position of the first byte, for text cut from the middle of
// an enciphered run.
std::string xorWith(const std::string& plain, const std::string& key, size_t start = 0) {
    std::string out = plain;
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char>(out[i] ^ key[(start + i) % key.size()]);
    }
    return out;
}

// Takes the length from the key and not from a terminator, so the copy has as many bytes as the
// key reports.
std::string keyText(const String& key) { return std::string(key.getText(), static_cast<size_t>(key.getLength())); }

// Writes with a mix of single characters, formatted output and blocks, as the description writers do.
void writeMixed(std::ostream& out, const std::string& plain) {
    size_t i = 0;
    for (int step = 0; i < plain.size(); ++step) {
        // Steps 0 to 4 ask for 1, 37, 74, 1 and 148 bytes, and the last step takes what remains:
        // 73 bytes go out as 1, 37 and 35.
        size_t n = std::min(plain.size() - i, static_cast<size_t>(step % 3 == 0 ? 1 : 37 * step));
        if (n == 1) {
            out.put(plain[i]);
        } else {
            out.write(plain.data() + i, static_cast<std::streamsize>(n));
        }
        i += n;
    }
}

std::string readBack(std::istream& in) {
    std::string text;
    for (char c; in.get(c);) {
        text += c;
    }
    return text;
}

TEST_F(CipherFileTest, FileRoundTripsWithTheFileKey) {
    const String& key = FileKey::get();
    // The sizes sit on both sides of the 4096-byte chunk, and 12289 is three chunks and one byte.
    // The size also seeds the pattern, so leftovers of an earlier round would not match.
    for (int size : {0, 1, 73, 4095, 4096, 4097, 5000, 12289}) {
        std::string plain = pattern(size, size);
        std::string name = path("enciphered");
        {
            // The inner block destroys the cipher stream first and then closes the file, which has
            // to happen before the stored bytes are read.
            std::ofstream file(name, std::ios::binary | std::ios::trunc);
            file.write("kwcr", 4);
            EncryptOutputStream out(key, &file);
            writeMixed(out, plain);
            EXPECT_TRUE(out.good());
        }
        std::string stored = readFile(name);
        ASSERT_EQ(stored.size(), plain.size() + 4) << size;
        EXPECT_EQ(stored.substr(0, 4), "kwcr");
        EXPECT_EQ(stored.substr(4), xorWith(plain, keyText(key))) << size;

        std::ifstream file(name, std::ios::binary);
        char marker[4];
        // Moves the file past the marker, which was written unenciphered, so that key position 0
        // meets the first enciphered byte.
        file.read(marker, 4);
        DecryptInputStream in(key, &file);
        EXPECT_EQ(readBack(in), plain) << size;
    }
    EXPECT_EQ(log(), "");
}

TEST(CipherTest, KeyPositionCountsFromTheFirstEncipheredByte) {
    std::string key = "k3y!";
    std::string plain = "The quick brown fox";
    std::string enciphered = xorWith(plain, key);
    std::istringstream whole(enciphered);
    DecryptInputStream in(String(key.c_str()), &whole);
    EXPECT_EQ(readBack(in), plain);

    std::istringstream shifted(enciphered.substr(1));
    DecryptInputStream late(String(key.c_str()), &shifted);
    std::string garbled = readBack(late);
    EXPECT_NE(garbled, plain.substr(1));
    // Each byte was enciphered one key position further on than it is deciphered: the 'h' of "The"
    // is XORed with '3' and then with 'k', which gives '0'.
    EXPECT_EQ(garbled, xorWith(xorWith(plain.substr(1), key, 1), key));
}

TEST(CipherTest, OneByteKeyAppliesToEveryByte) {
    std::ostringstream target;
    {
        EncryptOutputStream out(String("\x5a"), &target);
        out << "abc" << 12;
    }
    EXPECT_EQ(target.str(), std::string({'a' ^ 0x5a, 'b' ^ 0x5a, 'c' ^ 0x5a, '1' ^ 0x5a, '2' ^ 0x5a}));
}

// Records the block writes that reach it and accepts at most `limit` bytes in all.
class RecordingBuffer : public std::streambuf {
public:
    explicit RecordingBuffer(size_t limit = ~size_t(0)) : _limit(limit) {}
    std::vector<std::string> blocks;
    std::string bytes;
    int syncs = 0;

protected:
    std::streamsize xsputn(const char* data, std::streamsize n) override {
        // Cannot wrap below zero, because both write paths stop adding to bytes at the limit.
        size_t room = _limit - bytes.size();
        size_t taken = std::min(room, static_cast<size_t>(n));
        // Keeps the whole block as it was offered, even when only part of it is accepted, so block
        // sizes show the requests and bytes shows what got through.
        blocks.emplace_back(data, static_cast<size_t>(n));
        bytes.append(data, taken);
        return static_cast<std::streamsize>(taken);
    }
    // No put area is ever set, so each single character written arrives here.
    int_type overflow(int_type c) override {
        if (bytes.size() >= _limit) {
            return traits_type::eof();
        }
        bytes += traits_type::to_char_type(c);
        return c;
    }
    int sync() override {
        ++syncs;
        return 0;
    }

private:
    size_t _limit;
};

TEST(CipherTest, BlockWritesGoOutInChunksWithTheKeyRunningOn) {
    RecordingBuffer recorder;
    std::ostream target(&recorder);
    // The 36 key characters do not divide 4096, so the second chunk has to begin at key position
    // 28. Starting again at 0 would show from byte 4096 on.
    std::string key = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string plain = pattern(5000);
    EncryptOutputStream out(String(key.c_str()), &target);
    out.write(plain.data(), 5000);
    ASSERT_EQ(recorder.blocks.size(), 2u);
    EXPECT_EQ(recorder.blocks[0].size(), 4096u);
    EXPECT_EQ(recorder.blocks[1].size(), 904u);
    EXPECT_EQ(recorder.bytes, xorWith(plain, key));
    EXPECT_EQ(out.getBuffer()->getKeyPosition(), 5000 % 36);
}

TEST(CipherTest, EndOfFileFlushesTheTargetWithoutMovingTheKey) {
    RecordingBuffer recorder;
    std::ostream target(&recorder);
    EncryptOutputStream out(String("abc"), &target);
    out.put('x');
    EncryptOutputBuffer* buffer = out.getBuffer();
    // The single-character write answers with what the target answered for the enciphered byte.
    EXPECT_EQ(buffer->sputc('y'), std::char_traits<char>::to_int_type('y' ^ 'b'));
    ASSERT_EQ(buffer->getKeyPosition(), 2);
    // overflow is protected, so it is named through a derived type, which may form the member
    // pointer. Probe itself is never constructed.
    struct Probe : EncryptOutputBuffer {
        static int_type passEof(EncryptOutputBuffer* b) { return (b->*(&Probe::overflow))(traits_type::eof()); }
    };
    EXPECT_NE(Probe::passEof(buffer), std::char_traits<char>::eof());
    EXPECT_EQ(buffer->getKeyPosition(), 2);
    EXPECT_EQ(recorder.syncs, 1);
    EXPECT_EQ(recorder.bytes, std::string({'x' ^ 'a', 'y' ^ 'b'}));
}

TEST_F(CipherFileTest, ShortWriteIsLoggedAndFailsTheStream) {
    RecordingBuffer recorder(5000);
    std::ostream target(&recorder);
    std::string plain = pattern(9000);
    EncryptOutputStream out(String("key"), &target);
    out.write(plain.data(), 9000);
    EXPECT_TRUE(out.bad());
    // The first chunk fills 4096 of the 5000 bytes allowed, which leaves 904 for the second. The
    // single log line shows that the remaining 808 bytes are not tried.
    EXPECT_EQ(log(), "EncryptOutputBuffer::xsputn()  only wrote 904 bytes of 4096\n");
    EXPECT_EQ(recorder.bytes, xorWith(plain.substr(0, 5000), "key"));
    EXPECT_EQ(out.getBuffer()->getKeyPosition(), 8192 % 3);
}

TEST(CipherTest, DecipheredCharactersCanBePutBackAcrossARefill) {
    std::string key = "secret";
    std::string plain = pattern(6000, 3);
    std::istringstream source(xorWith(plain, key));
    DecryptInputStream in(String(key.c_str()), &source);
    std::string head(4100, '\0');
    in.read(&head[0], 4100);
    EXPECT_EQ(head, plain.substr(0, 4100));
    // 132 is the 4 characters read from the second block plus 128 kept from the first.
    for (int i = 0; i < 132; ++i) {
        ASSERT_TRUE(in.unget()) << i;
    }
    EXPECT_FALSE(in.unget());
    // The failed put-back set the bad bit, and nothing could be read until it is cleared.
    in.clear();
    std::string rest = readBack(in);
    EXPECT_EQ(rest, plain.substr(4100 - 132));
}

TEST(CipherTest, TruncatedSourceEndsEarly) {
    std::string key = "xyz";
    std::istringstream source(xorWith("hello world", key).substr(0, 5));
    DecryptInputStream in(String(key.c_str()), &source);
    EXPECT_EQ(readBack(in), "hello");
    EXPECT_TRUE(in.eof());
}

// Stored libraries are enciphered with this key: a changed build setting would make them unreadable.
TEST(FileKeyTest, IsTheOneChosenKey) {
    const String& key = FileKey::get();
    ASSERT_EQ(key.getLength(), FileKey::Length);
    EXPECT_EQ(&key, &FileKey::get());
    const char* hex = "6B26F0F08D824EFD550B56F7E5127297B5277519EE387E32EA532AAA52CB75DAAD6EDE4968EBB1C54BAE75DCA98"
                      "8F87383ECDA5CA41C386D68FF5509D3F922BD450C0CAFF540EBCF58";
    for (int i = 0; i < FileKey::Length; ++i) {
        unsigned expected = static_cast<unsigned>(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
        EXPECT_EQ(static_cast<unsigned char>(key[i]), expected) << "byte " << i;
        // XOR with a zero key byte would store the plain byte unchanged.
        EXPECT_NE(key[i], '\0');
    }
}

} // namespace
} // namespace wv
} // namespace kw
