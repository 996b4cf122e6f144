/*
 * Covers the two decisions behind sending a picture frame: which way the mail goes, and what it
 * says. The way is chosen from the user's setting, the build's host and a default port, and yields
 * a server, the mail program or an error. The message is built from a request and the frame's
 * name, which also gives the attachment its file name.
 */
#include "mail/MailMessage.h"
#include "mail/MailWay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace wv {
namespace {

// A setting that is blank after trimming counts as absent. Otherwise it decides alone: host:0
// gives BadSetting even though a build host is there to fall back on. Ports run from 1 to 65535,
// and 99999999999 must be refused rather than wrap around in an int.
TEST(MailWay, TheUsersServerWinsThenTheBuildsThenTheMailProgram) {
    const struct {
        const char* setting;
        const char* buildHost;
        MailWay::Kind kind;
        const char* host;
        int port;
    } cases[] = {
        {"", "", MailWay::MailProgram, "", 0},
        {"   ", "", MailWay::MailProgram, "", 0},
        {"", "mail.build.example", MailWay::Submission, "mail.build.example", 8080},
        {"127.0.0.1:8123", "", MailWay::Submission, "127.0.0.1", 8123},
        {"frames.example.org", "mail.build.example", MailWay::Submission, "frames.example.org", 80},
        {" frames.example.org:65535 ", "", MailWay::Submission, "frames.example.org", 65535},
        {"frames.example.org:", "", MailWay::BadSetting, "", 0},
        {":8123", "", MailWay::BadSetting, "", 0},
        {"frames.example.org:0", "mail.build.example", MailWay::BadSetting, "", 0},
        {"frames.example.org:65536", "", MailWay::BadSetting, "", 0},
        {"frames.example.org:99999999999", "", MailWay::BadSetting, "", 0},
        {"frames.example.org:80x", "", MailWay::BadSetting, "", 0},
        {"frames example.org", "", MailWay::BadSetting, "", 0},
        {"http://frames.example.org", "", MailWay::BadSetting, "", 0},
        {"::1", "", MailWay::BadSetting, "", 0},
    };
    for (const auto& c : cases) {
        // The 8080 belongs to the build's host only; a user's host without a port gets 80, as the
        // frames.example.org row shows.
        MailWay way = chooseMailWay(String(c.setting), c.buildHost, 8080);
        EXPECT_EQ(c.kind, way.kind) << '"' << c.setting << '"';
        // Host and port are compared for a submission only; the empty host and 0 in the other rows
        // are never looked at.
        if (c.kind == MailWay::Submission) {
            EXPECT_STREQ(c.host, way.host.getText()) << '"' << c.setting << '"';
            EXPECT_EQ(c.port, way.port) << '"' << c.setting << '"';
        }
        if (c.kind == MailWay::BadSetting) {
            EXPECT_EQ(std::string("The setting submissionServer \"") + c.setting +
                          "\" names no submission server: it takes host or host:port",
                      way.errorMessage.getText());
        }
    }
}

// Appends name and address together, so both lists stay equally long and index i means the same
// recipient. The sender's address is the same for every request.
MailRequest requestFrom(const char* sender, std::vector<std::pair<const char*, const char*>> recipients) {
    MailRequest request;
    request.senderName = sender;
    request.senderEmail = "ann@host.de";
    for (const auto& r : recipients) {
        request.recipientNames.append(String(r.first));
        request.recipientEmails.append(String(r.second));
    }
    return request;
}

// The comma in "Doe, John" must not split one recipient into two, and letters outside ASCII must
// come through byte for byte.
TEST(MailMessage, CarriesTheSenderAndEveryRecipientWholeWhateverTheirLetters) {
    MailRequest request = requestFrom("Müller, Anna 写真", {{"Doe, John", "john@host.de"},
                                                            {"Zoë Ångström", "zoe@host.se"},
                                                            {"Bob", "bob@host.com"}});
    MailMessage message;
    MailMessage::build(request, String("Grandma, at the beach"), message);

    EXPECT_STREQ("Müller, Anna 写真", message.senderName.getText());
    EXPECT_STREQ("ann@host.de", message.senderEmail.getText());
    ASSERT_EQ(3, message.recipientNames.getCount());
    ASSERT_EQ(3, message.recipientEmails.getCount());
    const char* names[] = {"Doe, John", "Zoë Ångström", "Bob"};
    const char* addresses[] = {"john@host.de", "zoe@host.se", "bob@host.com"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(names[i], message.recipientNames[i].getText());
        EXPECT_STREQ(addresses[i], message.recipientEmails[i].getText());
    }
    EXPECT_STREQ("A Zintaro picture frame from Müller, Anna 写真", message.subject.getText());
    EXPECT_STREQ("Grandma, at the beach.pfa", message.attachmentName.getText());
    // The adjacent literals join into one text, compared whole. The sender's name appears twice
    // and the frame's name twice, the second time as the attachment's file name, so that name must
    // agree with attachmentName. Lines end in CR LF, as mail expects.
    EXPECT_STREQ("Hello,\r\n\r\n"
                 "Müller, Anna 写真 sends you the Zintaro picture frame \"Grandma, at the beach\": a dancing figure "
                 "that wears a photograph of Müller, Anna 写真's own choosing.\r\n\r\n"
                 "The picture frame is the attached file Grandma, at the beach.pfa. Zintaro is a screensaver for "
                 "Windows. Once Zintaro is installed, double-click the file: Zintaro installs the picture frame and "
                 "opens it in its configuration tool, and from then on it dances in your screensaver.\r\n",
                 message.text.getText());
}

TEST(MailMessage, TheAttachmentNameIsAFileNameEveryWindowsTakes) {
    // Both long names are variables because the table keeps only pointers to their characters,
    // which must stay valid until the loop ends.
    const std::string longName(70, 'x');
    // 63 ASCII bytes, then a two-byte letter that would be cut in half at 64.
    const std::string cutLetter = std::string(63, 'a') + "ü" + "b";
    const struct {
        const char* frameName;
        std::string fileName;
    } cases[] = {
        {"Grandma", "Grandma.pfa"},
        {"Oma: \"Anna\" <3 a/b\\c|d?e*", "Oma_ _Anna_ _3 a_b_c_d_e_.pfa"},
        {"Tab\there", "Tab_here.pfa"},
        {"  Strand am Meer. . ", "Strand am Meer.pfa"},
        {"写真 Zoë", "写真 Zoë.pfa"},
        {"", "Picture frame.pfa"},
        {" ...", "Picture frame.pfa"},
        {longName.c_str(), std::string(64, 'x') + ".pfa"},
        {cutLetter.c_str(), std::string(63, 'a') + ".pfa"},
    };
    for (const auto& c : cases) {
        String fileName;
        MailMessage::attachmentFileName(String(c.frameName), fileName);
        EXPECT_EQ(c.fileName, fileName.getText()) << '"' << c.frameName << '"';
    }
}

} // namespace
} // namespace wv
} // namespace kw
