// Opens the email dialog as the configuration tool does and prints how it ended and what it collected:
//   result 1|2, then sender <name> <address> and one "recipient <name> <address>" line per recipient.
#include "mail/EmailDialog.h"
#include "mail/MailRequest.h"
#include "win32/Win32Services.h"

#include <cstdio>

int main() {
    using namespace kw::wv;
    Win32Services system;
    MailRequest request;
    const bool accepted = runEmailDialog(GetModuleHandleA(nullptr), nullptr, system, request);
    const INT_PTR result = accepted ? IDOK : IDCANCEL;
    std::printf("result %d\n", static_cast<int>(result));
    if (result == IDOK) {
        std::printf("sender %s <%s>\n", request.senderName.getText(), request.senderEmail.getText());
        for (int i = 0; i < request.recipientNames.getCount(); ++i) {
            std::printf("recipient %s <%s>\n", request.recipientNames[i].getText(),
                        request.recipientEmails[i].getText());
        }
    }
    return result == IDOK ? 0 : 1;
}
