/*
 * Turns a mail request and the archive's text into the bytes to post. buildBody() has to run
 * first, because buildPieces() states the finished body's length in a header.
 */
#include "mail/SubmissionRequest.h"

#include "mail/URL.h"

namespace kw {
namespace wv {

// An empty list gives empty text, so its field is still sent, without a value.
void SubmissionRequest::join(const Dar<String>& list, String& joined) {
    joined = "";
    for (int i = 0; i < list.getCount(); ++i) {
        if (i > 0) {
            joined.append(',');
        }
        joined.append(list[i]);
    }
}

void SubmissionRequest::buildBody(const MailRequest& request, const String& data, String& body) {
    String names;
    String emails;
    join(request.recipientNames, names);
    join(request.recipientEmails, emails);
    String text;
    URL::appendVariable(text, SubmissionProtocol::SenderName, request.senderName);
    URL::appendVariable(text, SubmissionProtocol::SenderEmail, request.senderEmail);
    URL::appendVariable(text, SubmissionProtocol::RecipientName, names);
    URL::appendVariable(text, SubmissionProtocol::RecipientEmail, emails);
    String encodedData;
    URL::encode(data, encodedData);
    // The archive's field is joined on by hand; "&" is right because the earlier fields are
    // already in text.
    text.append('&');
    text.append(SubmissionProtocol::Data);
    text.append('=');
    text.append(encodedData);
    // The first variable brought the "?" of an address, which a form body does not have.
    body.setText(text.getText(), 1, text.getLength());
}

void SubmissionRequest::buildPieces(const String& host, const String& body, String pieces[PieceCount]) {
    pieces[0] = "POST ";
    pieces[0].append(Path);
    pieces[0].append(" HTTP/1.1\n");
    pieces[1] = "Host: ";
    pieces[1].append(host);
    pieces[1].append('\n');
    pieces[2] = "Content-type: ";
    pieces[2].append(SubmissionProtocol::FormType);
    pieces[2].append('\n');
    // Counts the encoded body, not the archive's own length; the second line feed makes the empty
    // line that ends the headers.
    pieces[3].format("Content-length: %d\n\n", body.getLength());
    pieces[4] = body;
}

} // namespace wv
} // namespace kw
