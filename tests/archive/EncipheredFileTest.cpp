/*
 * Covers the file layer above the cipher: a created file carries a four-byte marker and then
 * enciphered bytes, and opening it gives the plain bytes back. A file without the marker has to
 * read unchanged from its first byte. Both kinds are read through the same getInput call, and
 * isEnciphered tells them apart.
 */
#include "ArchiveTestSupport.h"

#include "archive/EncipheredFile.h"

#include <sstream>

namespace kw {
namespace wv {
namespace {

using kw::test::readFile;
using kw::test::writeFile;
using EncipheredFileTest = testing::ScratchTest;

// An empty source sets the fail bit on the string stream only, and the result is still an empty
// string.
std::string readAll(std::istream& in) {
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(EncipheredFileTest, CreatedFileOpensToItsPlainBytes) {
    const std::string plain = testing::pattern(10000);
    ASSERT_TRUE(EncipheredFile::create(path("secret").c_str(), [&plain](std::ostream& out) { out << plain; }));
    std::string stored = readFile(path("secret"));
    ASSERT_EQ(stored.size(), plain.size() + 4);
    EXPECT_EQ(stored.substr(0, 4), "kwcr");
    EXPECT_NE(stored.substr(4), plain);

    EncipheredFile file(path("secret").c_str());
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(file.isEnciphered());
    EXPECT_EQ(readAll(file.getInput()), plain);
}

// A plain file reads from its first byte, whatever part of the marker it starts with and however short it is.
TEST_F(EncipheredFileTest, PlainFileReadsWhole) {
    for (const std::string plain : {"", "k", "kw", "kwc", "kwc\n", "kx", "wkcr", "Kwcr body", "plain text"}) {
        writeFile(path("plain"), plain);
        EncipheredFile file(path("plain").c_str());
        ASSERT_TRUE(file.isOpen()) << plain;
        EXPECT_FALSE(file.isEnciphered()) << plain;
        EXPECT_EQ(readAll(file.getInput()), plain) << plain;

        std::istringstream stream(plain);
        // Null means that no marker was found. The bytes looked at must be readable again, which
        // the next line checks through the stream's buffer, whatever its state flags say.
        EXPECT_EQ(EncipheredFile::decipherMarked(stream), nullptr) << plain;
        EXPECT_EQ(readAll(stream), plain) << plain;
    }
}

TEST_F(EncipheredFileTest, MissingFileDoesNotOpenAndUnwritableFileIsNotCreated) {
    EncipheredFile missing(path("missing").c_str());
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(EncipheredFile::create(path("no-folder/secret").c_str(), [](std::ostream& out) { out << "x"; }));
}

} // namespace
} // namespace wv
} // namespace kw
