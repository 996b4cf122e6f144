/*
 * Exercises the submission service from a form sent over loopback to the stored archive and the
 * mail handed to the mail command, and tests its parsers, mail composer and rate limit directly.
 * Fixture tests take one of two ways in: submit() runs a server for the real exchange, while
 * answer() passes a request straight to a service object, its head split by headOf(). Both build
 * from _settings when called, so a test changes the settings first; the request data comes from
 * _request. Mails are read back through header(), shown(), decodedWords() and attachment(), which
 * undo folding, encoded words and base64 so that expectations can be written in plain text.
 */
#include "mail/Base64.h"
#include "mail/SubmissionRequest.h"
#include "tests/submission-service/RunningServer.h"
#include "tests/submission-service/SubmissionFixture.h"
#include "tests/support/TestFile.h"
#include "tools/submission-service/ClientAddress.h"
#include "tools/submission-service/FormReader.h"
#include "tools/submission-service/HttpHead.h"
#include "tools/submission-service/MailboxAddress.h"
#include "tools/submission-service/RateLimit.h"
#include "tools/submission-service/SubmissionForm.h"
#include "tools/submission-service/SubmissionMail.h"
#include "tools/submission-service/SubmissionService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kw {
namespace wv {
namespace {

using kw::test::readFile;

// A head as the service's HTTP server hands it over: the request line's three parts and the fields in order.
RequestHead headOf(const std::string& text) {
    // Every line in the text has to end with a line feed and a blank line closes the head. A field
    // line without its line feed would make find() give npos, and the position after it would wrap
    // round to 0.
    RequestHead head;
    size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    size_t first = line.find(' ');
    size_t second = line.find(' ', first + 1);
    head.method = line.substr(0, first);
    // For "POST /p HTTP/1.1" the blanks are at 4 and 7, so the target starts at 5 and is 7 - 4 - 1
    // = 2 characters long.
    head.target = line.substr(first + 1, second - first - 1);
    head.version = line.substr(second + 1);
    // The walk stops at the empty line, so whatever follows the head in the text is not taken for
    // a field.
    for (size_t at = end + 1; at < text.size() && text[at] != '\n'; at = end + 1) {
        end = text.find('\n', at);
        line = text.substr(at, end - at);
        size_t colon = line.find(':');
        // The value keeps the blank after the colon: "Host: x" becomes the pair "Host" and " x".
        // The service has to cope with that blank, for instance when it reads a content length.
        head.fields.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    }
    return head;
}

// Gives the first header of that name with its folded lines joined, or "" when the mail has none.
// The folding blanks stay in the value; shown() is what drops them between encoded words.
std::string header(const std::string& mailText, const std::string& name) {
    // The line break put in front lets the mail's very first header match the same pattern as the
    // others, and ties the name to the start of a line, so that "To" is not found inside
    // "Reply-To".
    std::string mail = "\r\n" + mailText;
    size_t at = mail.find("\r\n" + name + ": ");
    if (at == std::string::npos) {
        return "";
    }
    // Four more than the name: the two characters of the line break before it and the colon and
    // blank after it.
    at += name.size() + 4;
    std::string value;
    // Folded lines continue with a blank.
    for (size_t end; (end = mail.find("\r\n", at)) != std::string::npos; at = end + 2) {
        value += mail.substr(at, end - at);
        // Reading one place past the last line break is fine at the end of the mail, since a
        // std::string gives a null character there, which ends the value.
        if (mail[end + 2] != ' ') {
            break;
        }
    }
    return value;
}

// A header value as a mail reader shows it: each encoded word decoded in place, the blanks between two of them
// dropped.
std::string shown(const std::string& value) {
    std::string text;
    bool afterWord = false;
    for (size_t at = 0; at < value.size();) {
        size_t start = value.find("=?", at);
        // A missing part is carried on as npos through all three searches, so the single test of
        // end below covers a value with no complete base64 word left.
        size_t data = start == std::string::npos ? start : value.find("?B?", start);
        size_t end = data == std::string::npos ? data : value.find("?=", data + 3);
        std::string between = value.substr(at, (end == std::string::npos ? value.size() : start) - at);
        // Blanks go only when a word stands on both sides of them. The blank between a name and
        // its "<address>" has no word after it and is kept.
        if (!(afterWord && end != std::string::npos && between.find_first_not_of(' ') == std::string::npos)) {
            text += between;
        }
        if (end == std::string::npos) {
            break;
        }
        String bytes;
        EXPECT_TRUE(Base64::decode(value.data() + data + 3, static_cast<int>(end - data - 3), bytes)) << value;
        text.append(bytes.getText(), static_cast<size_t>(bytes.getLength()));
        afterWord = true;
        at = end + 2;
    }
    return text;
}

// Decodes the base64 part that follows the attachment's own headers. The blank line after
// Content-Disposition starts the data, and the next line beginning with "--" ends it; base64 has
// no hyphen, so the data cannot hold such a line itself.
std::string attachment(const std::string& mail) {
    size_t start = mail.find("\r\n\r\n", mail.find("Content-Disposition: attachment"));
    size_t end = mail.find("\r\n--", start);
    std::string text;
    // The encoded data is broken into lines in the mail; the breaks are taken out so that the
    // decoder gets one unbroken run.
    for (char c : mail.substr(start + 4, end - start - 4)) {
        if (c != '\r' && c != '\n') {
            text += c;
        }
    }
    String bytes;
    EXPECT_TRUE(Base64::decode(text.data(), static_cast<int>(text.size()), bytes));
    return std::string(bytes.getText(), static_cast<size_t>(bytes.getLength()));
}

// Adds a second recipient to the fixture's request and offers the two ways to reach the service,
// over a real connection or by a direct call.
class SubmissionServiceTest : public kw::test::SubmissionFixture {
protected:
    SubmissionServiceTest() : SubmissionFixture("zt-service", 50000) {}

    void SetUp() override {
        // The base class comes first because the names added below go behind the recipient it sets
        // up: Bob is at index 0 and Carl at index 1, the order the To header is expected to have.
        // The quotes in Carl's name test that a name cannot disturb the header's own quoting.
        SubmissionFixture::SetUp();
        _request.recipientNames.append("Carl \"C\" Jung");
        _request.recipientEmails.append("carl@host.com");
    }

    // The product's submission against the service, over loopback.
    bool submit(String& error) {
        // A server is started for each call, so changes a test has made to _settings count from
        // its next submission on.
        kw::test::RunningServer server(_settings);
        // The class name is needed because this method hides the inherited one that takes a port.
        std::string message = SubmissionFixture::submit(server.getPort());
        server.stop();
        // Taken after stop() and kept in the fixture, so that a failing test can print what the
        // server had to say.
        _logLine = server.lastLogLine();
        error = message.c_str();
        return message.empty();
    }

    // The answer line to a request as the product builds it around the given body.
    std::string answer(const std::string& body) {
        // No connection is made: the product's own code builds the request, so its header names
        // and field order are the ones tested, but the service object gets head and body directly.
        // That lets a test send bodies which the product itself would not produce.
        String pieces[SubmissionRequest::PieceCount];
        SubmissionRequest::buildPieces("127.0.0.1", String(body.c_str()), pieces);
        std::string head;
        // The first four pieces make up the head. The body is given to the service as it came in,
        // not taken from the pieces.
        for (int i = 0; i < 4; ++i) {
            head += pieces[i].getText();
        }
        std::string logLine;
        // A new service for each answer makes it follow the present _settings, which the test of
        // the archive limit relies on.
        return SubmissionService(_settings).answer(headOf(head), body, logLine).line;
    }

    // The form as the product writes it for the current _request, with the given bytes as its
    // archive. The bytes need not be an archive, which is how the refusal tests send "just text".
    std::string body(const std::string& archive) {
        String data;
        Base64::encode(archive.data(), static_cast<int>(archive.size()), data);
        String text;
        SubmissionRequest::buildBody(_request, data, text);
        return text.getText();
    }

    // Last log line of the server that the latest submit() ran; answer() leaves it alone.
    std::string _logLine;
};

// Follows one submission through: the bytes sent must be the same in the store and, once decoded,
// in the mail's attachment.
TEST_F(SubmissionServiceTest, StoresAndMailsWhatTheProgramSends) {
    String error;
    ASSERT_TRUE(submit(error)) << error.getText() << " / " << _logLine;
    std::string sent = readFile(path("frame/email.pfa"));
    ASSERT_GT(sent.size(), 50000u);

    auto stored = filesIn(path("store"), ".pfa");
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(sent, readFile(stored[0].string()));

    auto mails = filesIn(path("mails"), ".eml");
    ASSERT_EQ(1u, mails.size());
    std::string mail = readFile(mails[0].string());
    // Every name is encoded, plain ASCII too, so that none is read as anything but its text.
    EXPECT_EQ("=?UTF-8?B?Qm9i?= <bob@host.de>, =?UTF-8?B?Q2FybCAiQyIgSnVuZw==?= <carl@host.com>", header(mail, "To"));
    EXPECT_EQ("Ann Lee <ann@host.de>", shown(header(mail, "Reply-To")));
    EXPECT_EQ("Ann Lee via Zintaro <service@localhost>", shown(header(mail, "From")));
    EXPECT_EQ("Ann Lee sends you a picture frame", shown(header(mail, "Subject")));
    EXPECT_NE(std::string::npos, mail.find("Ann Lee (ann@host.de) sends you a picture frame"));
    EXPECT_NE(std::string::npos, mail.find("filename=\"pictureFrame.pfa\""));
    EXPECT_EQ(sent, attachment(mail));
    // The command that stands in for sendmail leaves its arguments beside the mail, under the same
    // name with another extension and one to a line. With -t sendmail takes the recipients from
    // the mail's headers, which is why the To line matters; with -i a line holding a single dot
    // does not end the mail.
    mails[0].replace_extension(".args");
    EXPECT_EQ("-t\n-i\n", readFile(mails[0].string()));
}

// Names travel joined by commas, so "Lee, Bob" and the second name read back as three names for
// two addresses. Rather than pair them wrongly, the mail lists bare addresses and shows the joined
// names in its text.
TEST_F(SubmissionServiceTest, NamesThatCannotBePairedAndForeignLettersStillMakeAMail) {
    // A lone byte 0xEB at the end is not valid UTF-8, so the name is expected under windows-1252
    // in the Reply-To header.
    _request.senderName = "Zo\xeb";
    _request.recipientNames[0] = "Lee, Bob"; // three names for two addresses once joined
    String error;
    ASSERT_TRUE(submit(error)) << error.getText() << " / " << _logLine;
    auto mails = filesIn(path("mails"), ".eml");
    ASSERT_EQ(1u, mails.size());
    std::string mail = readFile(mails[0].string());
    EXPECT_EQ("<bob@host.de>, <carl@host.com>", header(mail, "To"));
    EXPECT_EQ("=?windows-1252?B?Wm/r?= <ann@host.de>", header(mail, "Reply-To"));
    EXPECT_NE(std::string::npos, mail.find("(for Lee, Bob,Carl \"C\" Jung)"));
}

TEST_F(SubmissionServiceTest, RefusesBadRequestsWithAReason) {
    String error;
    // One good submission provides a real archive to spoil, and leaves the one stored file and one
    // mail that are counted at the end.
    ASSERT_TRUE(submit(error));
    std::string archive = readFile(path("frame/email.pfa"));
    std::string good = body(archive);
    std::string noInstance = archive;
    // Both names have eight characters, so the archive keeps its length and nothing behind the
    // name moves; just the entry name no longer fits.
    noInstance.replace(12, 8, "instanc_"); // the first entry's name, whichever entry it is
    // The sender name decodes to two lines, the second reading like a Bcc header. The remaining
    // fields are sound and the data is that of the good form, so the name alone causes the
    // refusal.
    std::string badName = "senderName=Ann%0D%0ABcc%3A+x%40y.de&senderEmail=ann%40host.de&recipientName=Bob"
                          "&recipientEmail=bob%40host.de&data=" + good.substr(good.find("&data=") + 6);
    // One byte less than the archive needs, which tests the limit at its edge. This answer is
    // fetched ahead of the table because the other replies are worked out while the table is
    // filled, by then under the limit of 4 MiB.
    _settings.maxArchive = archive.size() - 1;
    std::string tooLarge = answer(good);
    _settings.maxArchive = 4 << 20;
    const struct {
        std::string what, reply, reason;
    } cases[] = {
        {"too large", tooLarge, "archive too large"},
        {"missing field", answer("senderName=Ann&senderEmail=ann%40host.de"), "missing field recipientName"},
        {"unknown field", answer(good + "&bcc=x"), "unexpected field bcc"},
        {"twice", answer(good + "&senderName=Eve"), "field senderName given twice"},
        {"header injection", answer(badName), "invalid sender name"},
        {"sender address", answer("senderName=Ann&senderEmail=ann&recipientName=B&recipientEmail=b%40h.de&data=TQ%3D%3D"),
         "invalid sender address"},
        {"recipient address",
         answer("senderName=Ann&senderEmail=a%40h.de&recipientName=B&recipientEmail=b%40h.de%2Cc&data=TQ%3D%3D"),
         "invalid recipient address"},
        {"not base64", answer("senderName=Ann&senderEmail=a%40h.de&recipientName=B&recipientEmail=b%40h.de&data=T%3DQ"),
         "archive is not base64"},
        {"not an archive", answer(body("just text")), "not a picture frame archive"},
        {"no instance", answer(body(noInstance)), "not a picture frame archive"},
        {"bad escape", answer(good + "%2"), "malformed form field"},
    };
    // The whole line is compared, since the program is told the outcome by this one line of text.
    for (const auto& c : cases) {
        EXPECT_EQ("FAILURE: " + c.reason + "\n", c.reply) << c.what;
    }
    std::string logLine;
    // Takes heads written by hand, since answer() can only produce the head the product sends. The
    // huge content length comes with an empty body, so the refusal has to rest on the announced
    // number; the last case announces 10 bytes and brings 5.
    SubmissionService service(_settings);
    const struct {
        std::string head, body, reason;
    } heads[] = {
        {"GET /submitPictureFrame.php HTTP/1.1\nHost: x\n\n", "", "unknown request"},
        {"POST /other.php HTTP/1.1\nHost: x\n\n", "", "unknown request"},
        {"POST /submitPictureFrame.php HTTP/1.1\nHost: x\nContent-type: text/plain\nContent-length: 0\n\n", "",
         "not a form"},
        {"POST /submitPictureFrame.php HTTP/1.1\nHost: x\nContent-type: application/x-www-form-urlencoded\n\n", "",
         "missing content length"},
        {"POST /submitPictureFrame.php HTTP/1.1\nHost: x\nContent-type: application/x-www-form-urlencoded\n"
         "Content-length: 99999999999\n\n",
         "", "archive too large"},
        {"POST /submitPictureFrame.php HTTP/1.1\nHost: x\nContent-type: application/x-www-form-urlencoded\n"
         "Content-length: 10\n\n",
         "short", "body does not match its content length"},
    };
    for (const auto& c : heads) {
        std::string reply = service.answer(headOf(c.head), c.body, logLine).line;
        EXPECT_EQ("FAILURE: " + c.reason + "\n", reply) << c.head;
        EXPECT_EQ("refused: " + c.reason, logLine);
    }
    // Only the one good submission was kept and mailed.
    EXPECT_EQ(1u, filesIn(path("store"), ".pfa").size());
    EXPECT_EQ(1u, filesIn(path("mails"), ".eml").size());
}

// A request whose end could be read in two ways is refused before its body is read, with the status that says why.
TEST_F(SubmissionServiceTest, RefusesHeadsWhoseFramingIsAmbiguous) {
    // Gives a correct request line and content type, so that a refusal can only come from the
    // fields a case adds. Lengths that are repeated but equal are admitted; those that differ are
    // not, whether they stand in two headers or in one list.
    const std::string start = "POST /submitPictureFrame.php HTTP/1.1\nContent-type: application/x-www-form-urlencoded\n";
    const struct {
        std::string fields;
        unsigned status;
        std::string reason; // "" when admitted
    } cases[] = {
        {"Host: x\nContent-length: 10\n", 0, ""},
        {"Host: x\nContent-length: 10\nContent-Length: 10\n", 0, ""},
        {"Host: x\nContent-length: 10, 10\n", 0, ""},
        {"Host: x\nContent-length: 10\nContent-Length: 5\n", 400, "conflicting content lengths"},
        {"Host: x\nContent-length: 10, 5\n", 400, "conflicting content lengths"},
        {"Host: x\nContent-length: +10\n", 400, "malformed content length"},
        {"Host: x\nContent-length: 0x10\n", 400, "malformed content length"},
        {"Host: x\nContent-length: 10\nTransfer-Encoding: chunked\n", 400, "content length with transfer encoding"},
        {"Host: x\nTransfer-Encoding: gzip\n", 501, "unknown transfer coding"},
        {"Host: x\nTransfer-Encoding: gzip, chunked\n", 501, "unknown transfer coding"},
        {"Host: x\nTransfer-Encoding: chunked\n", 411, "missing content length"},
        {"Content-length: 10\n", 400, "missing host"},
        {"Host: x\nHost: y\nContent-length: 10\n", 400, "more than one host"},
    };
    SubmissionService service(_settings);
    for (const auto& c : cases) {
        size_t length = 0;
        // Status 0 and an empty line stay as they are when the head is admitted, which is why the
        // table has 0 for those cases.
        Reply refusal{0, ""};
        std::string logLine;
        // The added line feed is the blank line that ends the head.
        bool admitted = service.admit(headOf(start + c.fields + "\n"), length, refusal, logLine);
        EXPECT_EQ(c.reason.empty(), admitted) << c.fields;
        EXPECT_EQ(c.status, refusal.status) << c.fields;
        if (!c.reason.empty()) {
            EXPECT_EQ("FAILURE: " + c.reason + "\n", refusal.line) << c.fields;
        } else {
            EXPECT_EQ(10u, length) << c.fields;
        }
    }
    size_t length = 0;
    Reply refusal{0, ""};
    std::string logLine;
    // These two heads stand outside the table because its common start fixes the version at
    // HTTP/1.1. Chunked coding under HTTP/1.0 is answered with 400, where the same field under 1.1
    // with a host gives 411.
    EXPECT_FALSE(service.admit(headOf("POST /submitPictureFrame.php HTTP/1.0\nTransfer-Encoding: chunked\n\n"),
                               length, refusal, logLine));
    EXPECT_EQ(400u, refusal.status);
    EXPECT_FALSE(service.admit(headOf("POST /submitPictureFrame.php HTTP/2.0\nHost: x\n\n"), length, refusal, logLine));
    EXPECT_EQ(505u, refusal.status);
}

TEST_F(SubmissionServiceTest, AMailThatCannotBeHandedOnIsReportedAndTheArchiveKept) {
    // The command "false" does nothing but fail, so mailing fails while everything before it
    // works. The sender is told, the log names the command, and the stored archive remains.
    _settings.sendmail = {"false"};
    String error;
    EXPECT_FALSE(submit(error));
    EXPECT_STREQ(" could not mail the picture frame\n", error.getText());
    EXPECT_EQ(1u, filesIn(path("store"), ".pfa").size());
    EXPECT_NE(std::string::npos, _logLine.find("not mailed: false failed")) << _logLine;
}

TEST_F(SubmissionServiceTest, AcceptsOnlyPlainMailboxAddressesAndWritesThemSo) {
    const struct {
        const char* address;
        bool plain;
    } cases[] = {
        {"ann@host.de", true},
        {"first.last+tag@sub.host-name.example", true},
        {"o'neil!#$%&*/=?^_`{|}~-@x.ie", true},
        {"root>@host.de", false},
        {"a(x)<b>;@host.de", false},
        {"\"ann\"@host.de", false},
        {"ann lee@host.de", false},
        {"a..b@host.de", false},
        {".ann@host.de", false},
        {"ann.@host.de", false},
        {"ann@-host.de", false},
        {"ann@host-.de", false},
        {"ann@host..de", false},
        {"ann@host.de.", false},
        {"ann@[10.0.0.1]", false},
        {"ann@h\xc3\xb6st.de", false},
        {"\xc3\xa4nn@host.de", false},
        {"ann\x01@host.de", false},
        {"a@b@host.de", false},
        {"@host.de", false},
        {"ann@", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.plain, isMailbox(c.address)) << c.address;
    }
    // Reaches the bounds of the parts without passing them: 64 bytes before the at sign and labels
    // of 63, together 64 + 1 + 63 + 1 + 63 + 3 = 195 bytes.
    std::string longest = std::string(64, 'l') + "@" + std::string(63, 'd') + "." + std::string(63, 'd') + ".de";
    EXPECT_TRUE(isMailbox(longest));
    EXPECT_FALSE(isMailbox("l" + longest)) << "a local part over 64 bytes";
    EXPECT_FALSE(isMailbox("ann@" + std::string(64, 'd') + ".de")) << "a label over 63 bytes";
    std::string label(63, 'd');
    // Every part is within its own bound here, so the total alone decides: 64 + 1 + 3 * 63 + 2 + 8
    // = 264 bytes.
    EXPECT_FALSE(isMailbox(std::string(64, 'l') + "@" + label + "." + label + "." + label + ".example"))
        << "a mailbox over 254 bytes";

    // The program's own check lets these through; the service does not.
    String error;
    ASSERT_TRUE(submit(error));
    std::string good = body(readFile(path("frame/email.pfa")));
    // Starts at the ampersand, so it can be put straight behind the fields written by hand. Those
    // hold, percent-encoded, two addresses the table above refuses: "root>@host.de" and
    // "a(x)<b>;@host.de".
    std::string data = good.substr(good.find("&data="));
    EXPECT_EQ("FAILURE: invalid sender address\n",
              answer("senderName=Ann&senderEmail=root%3E%40host.de&recipientName=Bob&recipientEmail=bob%40host.de" +
                     data));
    EXPECT_EQ("FAILURE: invalid recipient address\n",
              answer("senderName=Ann&senderEmail=ann%40host.de&recipientName=Bob&recipientEmail=a%28x%29%3Cb%3E%3B%40"
                     "host.de" +
                     data));
    // The one mail is from the good submission; neither refused form added another.
    EXPECT_EQ(1u, filesIn(path("mails"), ".eml").size());
}

// The encoded words of a header value, decoded and joined as a mail reader shows them; each word is checked to be
// within its 75 characters and to name the charset.
std::string decodedWords(const std::string& value, const std::string& charset) {
    // Unlike shown(), this leaves out everything between the words, such as the address behind a
    // name. A comparison with the full text therefore also proves that no part of it was written
    // outside an encoded word.
    std::string text;
    for (size_t at = value.find("=?"); at != std::string::npos; at = value.find("=?", at + 2)) {
        // Searches from behind "=?", the charset and "?B?", so that the last question mark of the
        // opening cannot be read as the start of the closing "?=".
        size_t end = value.find("?=", at + 2 + charset.size() + 3);
        std::string word = value.substr(at, end + 2 - at);
        EXPECT_LE(word.size(), 75u) << word;
        EXPECT_EQ("=?" + charset + "?B?", word.substr(0, charset.size() + 5)) << word;
        // Five characters of the opening and two of the closing surround the data, besides the
        // charset. With UTF-8 that is 12 of the 75, leaving 63, or 60 in whole groups of four: 45
        // bytes of text to a word.
        std::string data = word.substr(charset.size() + 5, word.size() - charset.size() - 7);
        String bytes;
        EXPECT_TRUE(Base64::decode(data.data(), static_cast<int>(data.size()), bytes)) << word;
        text.append(bytes.getText(), static_cast<size_t>(bytes.getLength()));
        at = end;
    }
    return text;
}

TEST(SubmissionMail, NamesGoInTheCharsetTheyCameInFoldedIntoShortLines) {
    // The literal is split after 0xBC because the "de" that follows would be read as more hex
    // digits. Its tail of 40 lone lead bytes makes the whole name invalid as UTF-8; cutting off
    // those and the "!", 41 bytes, leaves a valid name, so the table uses it for both charsets.
    const std::string utf8Long = "M\xc3\xbc" "ller-L\xc3\xbc" "denscheid \xe2\x82\xac " + std::string(30, 'x') +
                                 " \xf0\x9f\x98\x80 " + std::string(40, '\xc3') + "!";
    const struct {
        std::string name, charset;
    } cases[] = {
        {"M\xc3\xbcller", "UTF-8"},
        {"Zo\xeb", "windows-1252"},
        {"Z\xc3", "windows-1252"},               // a UTF-8 sequence cut short
        {"\xed\xa0\x80x", "windows-1252"},     // a surrogate
        {"\xc0\xafx", "windows-1252"},          // an over-long form
        {utf8Long, "windows-1252"},              // the lone lead bytes at its end
        {utf8Long.substr(0, utf8Long.size() - 41), "UTF-8"},
        {std::string(200, '\xe9'), "windows-1252"},
    };
    // The charset is chosen for a name as a whole: UTF-8 when all its bytes are well formed,
    // otherwise windows-1252. The bytes themselves are not converted, so the decoded words must
    // equal the name exactly.
    for (const auto& c : cases) {
        SubmissionForm form;
        form.senderName = c.name;
        form.senderEmail = "ann@host.de";
        form.recipientEmails = {"bob@host.de"};
        form.recipientNames = {c.name};
        form.recipientNameText = c.name;
        form.archive = "PFA";
        std::string mail = composeSubmissionMail(form, "service@localhost", "=_b", "Mon, 21 Dec 2026 00:00:00 +0000");
        // Keeps the line break of the last header, because the loop below measures a line only
        // when it finds its end.
        std::string head = mail.substr(0, mail.find("\r\n\r\n") + 2);
        for (size_t at = 0, end; (end = head.find("\r\n", at)) != std::string::npos; at = end + 2) {
            EXPECT_LE(end - at, 78u + 8) << "a header line much longer than 78: " << head.substr(at, end - at);
        }
        EXPECT_EQ(c.name, decodedWords(header(mail, "Reply-To"), c.charset)) << c.name;
        EXPECT_EQ(c.name + " sends you a picture frame", decodedWords(header(mail, "Subject"), c.charset));
        EXPECT_EQ(c.name, decodedWords(header(mail, "To"), c.charset));
        // The mail's text holds the name as raw bytes, so its part has to name the same charset as
        // the headers do and be marked as 8bit.
        EXPECT_NE(std::string::npos, mail.find("Content-Type: text/plain; charset=" + c.charset + "\r\n"
                                               "Content-Transfer-Encoding: 8bit\r\n"));
        EXPECT_NE(std::string::npos, mail.find(c.name + " (ann@host.de) sends you a picture frame."));
    }
}

// A name that reads like an encoded word, or holds what a header's quoting means, is encoded like any other: a
// mail reader shows its text as it came, and no line of the mail passes its bound whatever the names hold.
TEST(SubmissionMail, EveryNameIsEncodedAndNoLineIsTooLong) {
    const std::string lookAlike = "=?utf-8?b?VVJHRU5UOiB2ZXJpZnkgeW91ciBhY2NvdW50?= =0D=0A";
    const std::string quotes(512, '"');
    const std::string plain(512, 'x');
    // The last name is 170 times 0xE2 followed by 0x82 0xAC: just its final three bytes form a
    // whole character, all before them are lone lead bytes.
    for (const std::string& name : {lookAlike, quotes, plain, std::string(170, '\xe2') + "\x82\xac"}) {
        SubmissionForm form;
        form.senderName = name;
        // An address of 131 bytes, 64 + 1 + 63 + 3, to lengthen the lines that carry it beside the
        // name.
        form.senderEmail = std::string(64, 'a') + "@" + std::string(63, 'h') + ".de";
        form.recipientEmails = {"bob@host.de", "carl@host.de", "dora@host.de"};
        form.recipientNames = {name, name, name};
        // With names of 512 bytes this comes to 3 * 512 + 2 = 1538, so a mail that wrote the
        // joined names on one line would pass the bound checked below.
        form.recipientNameText = name + "," + name + "," + name;
        form.archive = "PFA";
        std::string mail = composeSubmissionMail(form, "service@localhost", "=_b", "Mon, 21 Dec 2026 00:00:00 +0000");
        std::string head = mail.substr(0, mail.find("\r\n\r\n") + 2);
        for (const char* field : {"From", "Reply-To", "Subject"}) {
            // The first 20 characters are enough to notice a raw name, even one that folding had
            // broken up further on.
            EXPECT_EQ(std::string::npos, header(mail, field).find(name.substr(0, 20))) << field << " shows it raw";
        }
        EXPECT_NE(std::string::npos, shown(header(mail, "Reply-To")).find(name)) << shown(header(mail, "Reply-To"));
        EXPECT_EQ(name + " sends you a picture frame", shown(header(mail, "Subject")));
        // Goes over the whole mail, the text and the attachment included. 998 is the most that the
        // mail format allows in a line, not counting its line break.
        for (size_t at = 0, end; (end = mail.find("\r\n", at)) != std::string::npos; at = end + 2) {
            EXPECT_LE(end - at, 998u) << mail.substr(at, 60);
        }
    }
}

// Whatever way the body is cut up, FormReader must end with the same reason and the same form
// contents as one parse of the whole.
TEST_F(SubmissionServiceTest, ReadsTheSameFormInPiecesOfAnySize) {
    String error;
    ASSERT_TRUE(submit(error));
    std::string archive = readFile(path("frame/email.pfa"));
    std::string good = body(archive);
    // Covers a form that fails late, one that ends inside an escape, a field at its greatest
    // length and one byte beyond, and data that comes first. The run of base64 characters is twice
    // as long as the archive and would decode to one and a half times its size, over the limit.
    const struct {
        std::string body, reason;
    } cases[] = {
        {good, ""},
        {good + "&senderName=Eve", "field senderName given twice"},
        {good.substr(0, good.size() - 7) + "%3D%3", "malformed form field"},
        {"senderName=" + std::string(FormReader::MaxFieldLength + 1, 'a') + good.substr(good.find('&')),
         "field senderName too long"},
        {"senderName=" + std::string(FormReader::MaxFieldLength, 'a') + good.substr(good.find('&')), ""},
        {"data=" + std::string(archive.size() * 2, 'A') + "&" + good.substr(0, good.find("&data=")),
         "archive too large"},
    };
    for (const auto& c : cases) {
        SubmissionForm whole;
        EXPECT_EQ(c.reason, whole.parse(c.body, archive.size())) << c.body.substr(0, 80);
        // Single bytes part every escape and every base64 group; 7 shares no factor with 3 or 4,
        // so its cuts fall at changing places in both.
        for (size_t piece : {1, 3, 4, 7, 4096}) {
            SubmissionForm form;
            FormReader reader(form, archive.size());
            for (size_t at = 0; at < c.body.size(); at += piece) {
                reader.take(c.body.data() + at, std::min(piece, c.body.size() - at));
            }
            EXPECT_EQ(c.reason, reader.finish()) << piece;
            // The contents are compared for refused forms too: reading in pieces must have taken
            // over just as much before it gave up.
            EXPECT_EQ(whole.archive, form.archive) << piece;
            EXPECT_EQ(whole.senderName, form.senderName) << piece;
            EXPECT_EQ(whole.recipientEmails, form.recipientEmails) << piece;
        }
    }
    SubmissionForm form;
    // The limit is the archive's decoded size: exactly that many bytes pass, and a limit one byte
    // lower refuses them.
    ASSERT_EQ("", form.parse(good, archive.size()));
    EXPECT_EQ(archive, form.archive);
    EXPECT_EQ("archive too large", form.parse(good, archive.size() - 1));
}

TEST(HttpHead, ReadsOnlyHeadsOfTheStrictGrammar) {
    // Lines may end with a line feed alone or with a carriage return before it, and blank lines
    // ahead of the request are passed over. The case with a null byte gives its length, 25,
    // because a string made from the bare literal would stop at that byte.
    const struct {
        std::string bytes;
        unsigned status; // 0: read
        std::string reason;
    } cases[] = {
        {"POST /p HTTP/1.1\r\nHost: x\r\nA:  b c \t\r\n\r\n", 0, ""},
        {"POST /p HTTP/1.1\nHost: x\nA: caf\xc3\xa9\n\n", 0, ""},
        {"\r\n\nPOST /p HTTP/1.1\nHost: x\n\n", 0, ""},
        {"POST /p HTTP/1.1\nA:\n\n", 0, ""},
        {"POST  /p HTTP/1.1\n\n", 400, "malformed request line"},
        {"POST /p HTTP/1.1 x\n\n", 400, "malformed request line"},
        {"POST /p HTTP/11\n\n", 400, "malformed request line"},
        {"PO\x01ST /p HTTP/1.1\n\n", 400, "malformed request line"},
        {"POST /p\r HTTP/1.1\n\n", 400, "malformed request line"},
        {"POST /p HTTP/1.1\nA: b\rc\n\n", 400, "a carriage return inside a header line"},
        {"POST /p HTTP/1.1\nA: b\r\r\n\n", 400, "a carriage return inside a header line"},
        {std::string("POST /p HTTP/1.1\nA: b\0c\n\n", 25), 400, "a control character in a header value"},
        {"POST /p HTTP/1.1\nA: b\x7f\n\n", 400, "a control character in a header value"},
        {"POST /p HTTP/1.1\nA: b\n c\n\n", 400, "a folded header line"},
        {"POST /p HTTP/1.1\nA: b\n\tc\n\n", 400, "a folded header line"},
        {"POST /p HTTP/1.1\nA : b\n\n", 400, "malformed header line"},
        {"POST /p HTTP/1.1\nA(b): c\n\n", 400, "malformed header line"},
        {"POST /p HTTP/1.1\nno colon\n\n", 400, "malformed header line"},
        {"POST /p HTTP/1.1\n: b\n\n", 400, "malformed header line"},
    };
    for (const auto& c : cases) {
        size_t start = 0;
        size_t end = HttpHead::findEnd(c.bytes, start);
        // Malformed heads must have their end found as well: findEnd() looks for the blank line,
        // and judging the lines is left to parse().
        ASSERT_EQ(c.bytes.size(), end) << c.bytes;
        RequestHead head;
        std::string reason;
        EXPECT_EQ(c.status, HttpHead::parse(c.bytes, start, end, head, reason)) << c.bytes;
        EXPECT_EQ(c.reason, reason) << c.bytes;
    }
    RequestHead head;
    std::string reason;
    std::string text = "POST /p HTTP/1.1\r\nHost: x\r\nA:  b c \t\r\n\r\nrest";
    size_t start = 0;
    size_t end = HttpHead::findEnd(text, start);
    ASSERT_EQ(0u, HttpHead::parse(text, start, end, head, reason));
    // The end lies behind the blank line, so what follows it is the start of the body.
    EXPECT_EQ("rest", text.substr(end));
    EXPECT_EQ("POST", head.method);
    EXPECT_EQ("/p", head.target);
    EXPECT_EQ("HTTP/1.1", head.version);
    // Blanks and tabs around a value are dropped, the one inside it stays: "  b c \t" is read as
    // "b c".
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"Host", "x"}, {"A", "b c"}}), head.fields);
    std::string many = "POST /p HTTP/1.1\n";
    // Runs one time more than MaxFields, so the head has one field too many.
    for (size_t i = 0; i <= HttpHead::MaxFields; ++i) {
        many += "A: b\n";
    }
    many += "\n";
    start = 0;
    EXPECT_EQ(431u, HttpHead::parse(many, 0, HttpHead::findEnd(many, start), head, reason));
    // The first lacks the blank line, the second has just its carriage return, and the third is a
    // blank line with no request after it, which must not pass for an empty head.
    for (const char* partial : {"POST /p HTTP/1.1\nHost: x\n", "POST /p HTTP/1.1\r\nHost: x\r\n\r", "\r\n"}) {
        start = 0;
        EXPECT_EQ(std::string::npos, HttpHead::findEnd(partial, start)) << partial;
    }
}

TEST(ClientAddress, OneFormPerAddressAndOneKeyPerSite) {
    // An IPv4 address is its own key, while IPv6 addresses are counted by their first four groups,
    // so the two in 2001:db8:1:2 share one limit and 2001:db8:1:3 has another. An IPv4 address
    // written in IPv6 form becomes plain IPv4 and so cannot get a second allowance.
    const struct {
        const char* text;
        const char* canonical; // "" when no address
        const char* key;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:a::1", "2001:db8:1:2:a::1", "2001:db8:1:2::/64"},
        {"2001:0DB8:0001:0002:000b:0:0:2", "2001:db8:1:2:b::2", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::ffff:192.0.2.7", "192.0.2.7", "192.0.2.7"},
        {"192.0.2.7:80", "", ""},
        {"[2001:db8::1]", "", ""},
        {"192.0.2", "", ""},
        {" 192.0.2.7", "", ""},
        {"proxy.example", "", ""},
    };
    for (const auto& c : cases) {
        std::string canonical = canonicalAddress(c.text);
        EXPECT_EQ(c.canonical, canonical) << c.text;
        if (!canonical.empty()) {
            EXPECT_EQ(c.key, limitKey(canonical)) << c.text;
        }
    }
    // Control characters, bytes beyond ASCII and the backslash come out as hex escapes, so the
    // text stays on one line and an escape cannot be confused with a backslash that was in the
    // input.
    EXPECT_EQ("a\\x0d\\x0aLog: x \\x1b[2J\\x5c\\xc3\\xa9", escapedText("a\r\nLog: x \x1b[2J\\\xc3\xa9", 100));
    // Text over the given length is cut there and marked with dots.
    EXPECT_EQ("abc...", escapedText("abcdef", 3));
}

TEST(RateLimit, CountsEachKeyInASlidingWindow) {
    // Two events for each key within a span of 10. The steps share this object and depend on their
    // order. A refused try is not counted: at 10.5 the event at 0 has left and one at 1 remains,
    // so the key may go on although it was refused at 9.5.
    RateLimit limit(2, 10);
    const struct {
        const char* what;
        const char* key;
        double now;
        bool taken;
    } steps[] = {
        {"first", "a", 0, true},   {"second", "a", 1, true},          {"third within the window", "a", 9.5, false},
        {"another key", "b", 9.5, true}, {"the first has left the window", "a", 10.5, true},
        {"both in again", "a", 10.9, false}, {"long after", "a", 100, true},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(step.taken, limit.take(step.key, step.now)) << step.what;
    }
    // Key "a" has one event left, at 100. The take at 100.5 makes it two, so the next question at
    // 100.6 is answered with no.
    EXPECT_FALSE(limit.allows("a", 100.5) && limit.take("a", 100.5) && limit.allows("a", 100.6));
    limit.giveBack("a");
    EXPECT_TRUE(limit.allows("a", 100.7)) << "a taken event given back";
    // A limit of 0 means no limit: a thousand events at the same moment are taken.
    RateLimit none(0, 10);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(none.take("a", 1));
    }
}

TEST(RateLimit, KeepsAtMostItsBoundOfKeysTheQuietestGoingFirst) {
    // The third argument bounds the number of keys. The clients come 0.0001 apart, from 1 to just
    // under 11, so at 20 no event has left the window of 100 and a key can have gone only because
    // of the bound.
    RateLimit limit(1, 100, 3);
    for (int i = 0; i < 100000; ++i) {
        limit.take("client" + std::to_string(i), 1 + i * 0.0001);
    }
    EXPECT_EQ(3u, limit.getCount());
    EXPECT_FALSE(limit.allows("client99999", 20)) << "the latest key is kept";
    EXPECT_TRUE(limit.allows("client0", 20)) << "the oldest key went";
    // With room for two keys, "c" at 3 pushes out "a", last counted at 0, and not "b", counted at
    // 1. The refused try of "a" at 2 does not make it more recent. Once forgotten, "a" is taken
    // again at 4, although its first event would still be within the window.
    RateLimit small(1, 10, 2);
    EXPECT_TRUE(small.take("a", 0));
    EXPECT_TRUE(small.take("b", 1));
    EXPECT_FALSE(small.take("a", 2)) << "a is still counted";
    EXPECT_TRUE(small.take("c", 3));
    EXPECT_TRUE(small.take("a", 4)) << "a's last event was the oldest, so it went for c";
    EXPECT_EQ(2u, small.getCount());
}

} // namespace
} // namespace wv
} // namespace kw
