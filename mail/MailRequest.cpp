#include "mail/MailRequest.h"

namespace kw {
namespace wv {

MailRequest& MailRequest::get() {
    static MailRequest request;
    return request;
}

} // namespace wv
} // namespace kw
