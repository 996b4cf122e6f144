/*
 * Tests two streams: one that reads a fixed window of a file through a small buffer, and one that
 * appends to an array in memory. The window tests compare the text read with the same slice of a
 * known pattern, then look at block sizes and at how far characters can be put back after a
 * refill. Failures to open or seek must show as an empty stream and one log line. The memory tests
 * check that single characters, blocks and formatted output land in the array in the order
 * written.
 */
#include "ArchiveTestSupport.h"

#include "archive/BoundedFileInputStream.h"
#include "archive/MemoryOutputStream.h"

#include <sstream>

namespace kw {
namespace wv {
namespace {

using BoundedStreamTest = testing::ScratchTest;
using testing::pattern;
using kw::test::writeFile;

// Reads until get fails, which leaves the end-of-file flag set for the callers that check it.
std::string readAll(std::istream& in) {
    std::string text;
    char c;
    while (in.get(c)) {
        text += c;
    }
    return text;
}

// Counts the refills of a bounded buffer and the bytes each one delivered.
class CountingBuffer : public BoundedFileInputBuffer {
public:
    using BoundedFileInputBuffer::BoundedFileInputBuffer;
    std::vector<int> refills;

protected:
    // Notes a refill only when the get area was used up beforehand and the base class found more
    // data. The call does not consume anything, so the distance from gptr to egptr afterwards is
    // the size of the new block.
    int_type underflow() override {
        bool empty = gptr() == egptr();
        int_type c = BoundedFileInputBuffer::underflow();
        if (empty && !traits_type::eq_int_type(c, traits_type::eof())) {
            refills.push_back(static_cast<int>(egptr() - gptr()));
        }
        return c;
    }
};

TEST_F(BoundedStreamTest, ReadsExactlyItsWindow) {
    std::string bytes = pattern(20000);
    writeFile(path("data"), bytes);
    struct Case {
        int offset, length;
        std::string expected;
    };
    const Case cases[] = {
        {100, 10000, bytes.substr(100, 10000)},
        {0, 0, ""},
        {19990, 100, bytes.substr(19990)}, // the file ends before the window does
        {0, 20000, bytes},
        {25000, 10, ""},
    };
    for (const Case& c : cases) {
        BoundedFileInputStream in(path("data").c_str(), c.offset, c.length);
        EXPECT_EQ(readAll(in), c.expected) << "offset " << c.offset << " length " << c.length;
        EXPECT_TRUE(in.eof());
    }
    EXPECT_EQ(log(), "");
}

TEST_F(BoundedStreamTest, RefillsInBufferSizedBlocks) {
    writeFile(path("data"), pattern(20000));
    // The arguments after the path are offset, length, block size and put-back size. The 128
    // put-back characters do not shrink a block: 10000 splits into 4096, 4096 and 1808.
    CountingBuffer buffer(path("data").c_str(), 100, 10000, 4096, 128);
    std::istream in(&buffer);
    std::string text = readAll(in);
    EXPECT_EQ(text, pattern(20000).substr(100, 10000));
    EXPECT_EQ(buffer.refills, (std::vector<int>{4096, 4096, 1808}));
}

TEST_F(BoundedStreamTest, PutBackReachesAcrossRefills) {
    std::string bytes = pattern(9000);
    writeFile(path("data"), bytes);
    BoundedFileInputStream in(path("data").c_str(), 0, 9000);
    // Stops 5 characters before the end of the second block, so the next read of 10 takes 5 from
    // each side of the refill.
    std::string skipped(4096 + 4096 - 5, '\0');
    in.read(&skipped[0], static_cast<std::streamsize>(skipped.size()));
    // Read across the second refill, then give back 128 characters: 5 from the new block, 123 from the old one.
    std::string read(10, '\0');
    in.read(&read[0], 10);
    for (int i = 0; i < 128; ++i) {
        ASSERT_TRUE(in.unget()) << "put-back " << i;
    }
    std::string again(200, '\0');
    in.read(&again[0], 200);
    // 8197 characters were read and 128 given back, so reading goes on at 8069.
    EXPECT_EQ(again, bytes.substr(8192 + 5 - 128, 200));
    // Right after a refill: the 128 kept characters plus the one just read, and not one more.
    BoundedFileInputStream other(path("data").c_str(), 0, 9000);
    other.read(&skipped[0], 4096);
    other.get();
    for (int i = 0; i < 129; ++i) {
        ASSERT_TRUE(other.unget()) << "put-back " << i;
    }
    EXPECT_FALSE(other.unget());
}

TEST_F(BoundedStreamTest, PutBackCharacterSurvivesSmallBuffers) {
    writeFile(path("data"), "abcdefgh");
    BoundedFileInputBuffer buffer(path("data").c_str(), 0, 8, 3, 2);
    std::istream in(&buffer);
    std::string text;
    bool wentBack = false;
    // The cap of 40 characters ends the loop even if the stream kept repeating itself after the
    // put-back.
    for (char c; in.get(c) && text.size() < 40;) {
        text += c;
        // The 'd' comes by a second time after going back, and the flag keeps it from starting the
        // detour again.
        if (c == 'd' && !wentBack) {
            in.unget();
            in.unget();
            text += "|";
            wentBack = true;
        }
    }
    // After 'd' the stream goes back over "cd" (2 characters kept across the refill after "abc").
    EXPECT_EQ(text, "abcd|cdefgh");
}

TEST_F(BoundedStreamTest, MissingFileLogsAndReadsEmpty) {
    std::string name = path("missing");
    BoundedFileInputStream in(name.c_str(), 0, 100);
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_EQ(log(), "BoundedFileInputBuffer:  couldn't open file \"" + name + "\"\n");
}

TEST_F(BoundedStreamTest, BadSeekLogsAndReadsEmpty) {
    writeFile(path("data"), "abc");
    std::string name = path("data");
    // A negative offset makes the seek itself fail, unlike an offset past the end.
    BoundedFileInputStream in(name.c_str(), -5, 3);
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_EQ(log(), "BoundedFileInputBuffer:  couldn't seek into file \"" + name + "\" offset -5\n");
}

TEST(MemoryStreamTest, CharactersAndBlocksAppend) {
    Dar<char> target;
    // The array is not empty at the start, which shows that the stream appends and leaves earlier
    // content alone.
    target.append('>');
    {
        MemoryOutputStream out(&target);
        for (char c : std::string("hello")) {
            out.put(c);
        }
        std::string block = std::string(1000, 'x');
        out.write(block.data(), 1000);
        out << 42 << ' ' << 1.5f << " end";
        EXPECT_TRUE(out.good());
    }
    std::string text(target.getData(), static_cast<size_t>(target.getCount()));
    EXPECT_EQ(text, ">hello" + std::string(1000, 'x') + "42 1.5 end");
}

TEST(MemoryStreamTest, WritesOf1005BytesLeave1005) {
    Dar<char> target;
    MemoryOutputStream out(&target);
    for (int i = 0; i < 5; ++i) {
        out.put(static_cast<char>('a' + i));
    }
    std::string block = testing::pattern(1000);
    out.write(block.data(), 1000);
    // The stream is still alive and was not flushed, so every byte has to be in the array as soon
    // as its write returns.
    ASSERT_EQ(target.getCount(), 1005);
    EXPECT_EQ(std::string(target.getData() + 5, 1000), block);
    EXPECT_EQ(std::string(target.getData(), 5), "abcde");
}

TEST(MemoryStreamTest, EndOfFileWritesNothing) {
    Dar<char> target;
    MemoryOutputStream out(&target);
    EXPECT_EQ(out.rdbuf()->sputn("", 0), 0);
    out.flush();
    EXPECT_EQ(target.getCount(), 0);
    // The buffer is for output only, so asking it for a character gives end of file.
    EXPECT_EQ(out.rdbuf()->sgetc(), std::char_traits<char>::eof());
}

} // namespace
} // namespace wv
} // namespace kw
