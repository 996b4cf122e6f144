/*
 * Unpacks a mailed archive into the scratch folder and compares both entries with what went in:
 * the texture byte for byte, the instance by deciphering it and matching it against the text the
 * description writes at that moment.
 */
#include "tests/mail/MailedFrame.h"

#include "archive/ArchiveReader.h"
#include "archive/EncipheredFile.h"
#include "description/PictureFrameDescription.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kw {
namespace wv {

void expectMailedFrame(const std::string& archive, const std::string& scratch, const PictureFrameDescription& instance,
                       const std::string& picture) {
    ArchiveReader reader(archive.c_str());
    EXPECT_EQ(2, reader.getCount());
    std::string texture = scratch + "/texture.out";
    ASSERT_TRUE(reader.extractFile("texture", texture.c_str()));
    EXPECT_EQ(picture, kw::test::readFile(texture));
    std::string instancePath = scratch + "/instance.out";
    ASSERT_TRUE(reader.extractFile("instance", instancePath.c_str()));
    EncipheredFile enciphered(instancePath.c_str());
    // Asserted before the text is read, so that an entry stored as plain text fails here instead
    // of passing the comparison below.
    ASSERT_TRUE(enciphered.isEnciphered());
    std::ostringstream text;
    text << enciphered.getInput().rdbuf();
    std::ostringstream expected;
    instance.write(expected);
    EXPECT_EQ(expected.str(), text.str());
}

} // namespace wv
} // namespace kw
