// What the program asks of the user and tells them: a question answered yes or no, a message, a warning. Windows
// answers with message boxes, the Linux module with a dialog or the terminal, tests with a recording stand-in.
#pragma once

#include "foundation/String.h"

namespace kw::wv {

class UserDialogs {
public:
    virtual ~UserDialogs();

    // A Yes/No question with the question icon and no owner window; true for Yes.
    virtual bool askYesNo(const String& text, const String& caption) = 0;
    // A message with the information icon and no owner window.
    virtual void showInformation(const String& text, const String& caption) = 0;
    // A message that something the user has is at stake (the warning icon); the information's way by default.
    virtual void showWarning(const String& text, const String& caption) { showInformation(text, caption); }
};

} // namespace kw::wv
