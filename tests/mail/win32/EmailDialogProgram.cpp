// Opens the email dialog as the configuration tool does and prints how it ended and what MailRequest holds:
//   result 1|2, then sender <name> <address> and one "recipient <name> <address>" line per recipient.
#include "mail/EmailDialog.h"
#include "mail/MailRequest.h"

#include <cstdio>

int main() {
    using namespace kw::wv;
    INT_PTR result = runEmailDialog(GetModuleHandleA(nullptr), nullptr);
    std::printf("result %d\n", static_cast<int>(result));
    const MailRequest& request = MailRequest::get();
    if (result == IDOK) {
        std::printf("sender %s <%s>\n", request.senderName.getText(), request.senderEmail.getText());
        for (int i = 0; i < request.recipientNames.getCount(); ++i) {
            std::printf("recipient %s <%s>\n", request.recipientNames[i].getText(),
                        request.recipientEmails[i].getText());
        }
    }
    return result == IDOK ? 0 : 1;
}
