/*
 * Checks the two text ends of a submission without a socket: the form request that is built and
 * the server's answer that is read. buildBody() encodes the mail request and the data into one
 * body, and buildPieces() then puts the request line and headers in front of it. SubmissionAnswer
 * is fed bytes in whatever portions arrive; it keeps its state between calls to take() and reports
 * how many bytes it used, until a line decides the outcome or the answer grows too long.
 */
#include "mail/SubmissionAnswer.h"
#include "mail/SubmissionRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace wv {
namespace {

// Names and addresses belong together by index, so they are appended in pairs. The first name
// contains a comma, the same character that joins the recipients.
MailRequest twoRecipients() {
    MailRequest request;
    request.senderName = "Ann Lee";
    request.senderEmail = "ann@host.de";
    request.recipientNames.append("Lee, Bob");
    request.recipientEmails.append("bob@host.de");
    request.recipientNames.append("Carl");
    request.recipientEmails.append("carl@host.com");
    return request;
}

// Encoding comes after joining: the comma between the recipients turns into %2C just like the one
// inside "Lee, Bob". In the data, each "=" of the Base64 padding becomes %3D.
TEST(SubmissionRequest, BodyCarriesTheFieldsEncodedAndTheRecipientsJoinedInFieldOrder) {
    String body;
    SubmissionRequest::buildBody(twoRecipients(), "TQ==", body);
    EXPECT_STREQ("senderName=Ann+Lee&senderEmail=ann%40host.de&recipientName=Lee%2C+Bob%2CCarl"
                 "&recipientEmail=bob%40host.de%2Ccarl%40host.com&data=TQ%3D%3D",
                 body.getText());
}

TEST(SubmissionRequest, PiecesEndLinesWithALineFeedAloneAndCountTheBodyBytes) {
    String body;
    // Base64 text can contain "+" and "/". A bare plus would be decoded as a blank in a form body,
    // so it has to travel as %2B.
    SubmissionRequest::buildBody(twoRecipients(), "a+/b", body);
    String pieces[SubmissionRequest::PieceCount];
    SubmissionRequest::buildPieces("mail.host.example", body, pieces);
    std::string request;
    // The pieces joined in index order are the whole request.
    for (const String& piece : pieces) {
        request += piece.getText();
    }
    std::string expectedBody = "senderName=Ann+Lee&senderEmail=ann%40host.de&recipientName=Lee%2C+Bob%2CCarl"
                               "&recipientEmail=bob%40host.de%2Ccarl%40host.com&data=a%2B%2Fb";
    EXPECT_EQ("POST /submitPictureFrame.php HTTP/1.1\n"
              "Host: mail.host.example\n"
              "Content-type: application/x-www-form-urlencoded\n"
              "Content-length: " +
                  std::to_string(expectedBody.size()) + "\n\n" + expectedBody,
              request);
    // Piece 4 is the body alone; the request line and headers are in the pieces before it.
    EXPECT_STREQ(expectedBody.c_str(), pieces[4].getText());
}

// Bytes given in a single call, with the state and reason they must lead to. The reason stays
// empty unless the state is Failed.
struct AnswerCase {
    const char* what;
    std::string bytes;
    SubmissionAnswer::State state;
    const char* reason;
};

// A line counts once its line feed has come, must start with the word in capitals, and the first
// such line wins over later ones. "FAILURE:" needs a blank after it, yet that blank stays in the
// reason, so "FAILURE: \n" gives " \n". Carriage returns are dropped wherever they stand:
// "FAIL\rURE: a\rb\r\n" reads as "FAILURE: ab\n".
TEST(SubmissionAnswer, DecidesOnTheFirstSuccessOrFailureLine) {
    const AnswerCase cases[] = {
        {"success after headers",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n\r\nSUCCESS\r\n",
         SubmissionAnswer::Succeeded, ""},
        {"success with more on its line", "SUCCESS: mailed\n", SubmissionAnswer::Succeeded, ""},
        {"failure reason", "HTTP/1.1 200 OK\n\nFAILURE: archive too large\nSUCCESS\n", SubmissionAnswer::Failed,
         " archive too large\n"},
        {"carriage returns dropped anywhere", "FAIL\rURE: a\rb\r\n", SubmissionAnswer::Failed, " ab\n"},
        {"failure without reason", "FAILURE: \n", SubmissionAnswer::Failed, " \n"},
        {"no blank after the colon", "FAILURE:x\n", SubmissionAnswer::Reading, ""},
        {"not at the line start", "text SUCCESS\n", SubmissionAnswer::Reading, ""},
        {"line without its line feed", "SUCCESS", SubmissionAnswer::Reading, ""},
        {"lower case", "success\nfailure: x\n", SubmissionAnswer::Reading, ""},
    };
    for (const AnswerCase& c : cases) {
        SubmissionAnswer answer;
        int used;
        EXPECT_EQ(c.state, answer.take(c.bytes.data(), static_cast<int>(c.bytes.size()), used)) << c.what;
        EXPECT_STREQ(c.reason, answer.getReason().getText()) << c.what;
    }
}

TEST(SubmissionAnswer, TakesBytesOnlyUpToTheDecidingLineAcrossPieces) {
    SubmissionAnswer answer;
    std::string bytes = "HTTP/1.1 200 OK\n\nSUCC";
    int used;
    EXPECT_EQ(SubmissionAnswer::Reading, answer.take(bytes.data(), static_cast<int>(bytes.size()), used));
    // No line has decided yet, so all 21 bytes are used and "SUCC" is kept for the next call.
    EXPECT_EQ(static_cast<int>(bytes.size()), used);
    bytes = "ESS\nFAILURE: late\n";
    EXPECT_EQ(SubmissionAnswer::Succeeded, answer.take(bytes.data(), static_cast<int>(bytes.size()), used));
    // "ESS" and its line feed complete the line, which makes 4 bytes; the FAILURE line behind it
    // is left unread.
    EXPECT_EQ(4, used);
    // Once decided, the state stands: the same bytes again are not looked at, and none are used.
    EXPECT_EQ(SubmissionAnswer::Succeeded, answer.take(bytes.data(), static_cast<int>(bytes.size()), used));
    EXPECT_EQ(0, used);
}

TEST(SubmissionAnswer, AnEndlessAnswerIsBoundedAndLongLinesKeepTheirStart) {
    SubmissionAnswer endless;
    std::string block(4096, 'x');
    int used = 0;
    int total = 0;
    // The check on total ends the loop even if the answer were never given up, so a mistake shows
    // as a failed expectation and not as a hang.
    while (endless.getState() == SubmissionAnswer::Reading && total <= SubmissionAnswer::MaxAnswerLength) {
        endless.take(block.data(), static_cast<int>(block.size()), used);
        total += used;
    }
    EXPECT_EQ(SubmissionAnswer::Unreadable, endless.getState());
    // The limit may be passed by one byte at most, the one that shows the answer is too long, even
    // though it falls inside a 4096-byte block.
    EXPECT_LE(total, SubmissionAnswer::MaxAnswerLength + 1);

    SubmissionAnswer longReason;
    std::string line = "FAILURE: " + std::string(3 * SubmissionAnswer::MaxLineLength, 'r') + "\n";
    EXPECT_EQ(SubmissionAnswer::Failed, longReason.take(line.data(), static_cast<int>(line.size()), used));
    std::string reason = longReason.getReason().getText();
    // A long line is cut to MaxLineLength characters with its line feed still counted in. Taking
    // off the 8 characters of "FAILURE:" leaves the reason, which starts with the blank and ends
    // with the line feed.
    EXPECT_EQ(static_cast<size_t>(SubmissionAnswer::MaxLineLength - 8), reason.size());
    EXPECT_EQ(" rrr", reason.substr(0, 4));
    EXPECT_EQ('\n', reason.back());
}

} // namespace
} // namespace wv
} // namespace kw
