/*
 * Decodes a form body held whole, through the same reader the server feeds in pieces.
 */
#include "tools/submission-service/SubmissionForm.h"

#include "tools/submission-service/FormReader.h"

namespace kw {
namespace wv {

std::string SubmissionForm::parse(const std::string& body, size_t maxArchive) {
    FormReader reader(*this, maxArchive);
    reader.take(body.data(), body.size());
    // A bad form is reported only here, after all bytes went in.
    return reader.finish();
}

} // namespace wv
} // namespace kw
