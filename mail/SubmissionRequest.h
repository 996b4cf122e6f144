// The bytes of a submission: the form body with the sender, the recipients and the archive, and the request that
// carries it, in five pieces sent one after the other. Lines end with a line feed alone.
#pragma once

#include "mail/MailRequest.h"
#include "mail/SubmissionProtocol.h"

namespace kw {
namespace wv {

class SubmissionRequest {
public:
    static constexpr int PieceCount = 5;
    static constexpr const char* Path = SubmissionProtocol::Path;

    // data is the archive's base64 text, form-encoded here.
    static void buildBody(const MailRequest& request, const String& data, String& body);
    static void buildPieces(const String& host, const String& body, String pieces[PieceCount]);
    // The recipient lists joined with commas, as the body carries them.
    static void join(const Dar<String>& list, String& joined);
};

} // namespace wv
} // namespace kw
