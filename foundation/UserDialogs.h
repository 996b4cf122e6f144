// What a program asks of the user and tells them: a question answered yes or no, a message, a warning. On Windows
// message boxes answer (win32/MessageBoxDialogs, for the screensaver and the uninstaller alike), in the Linux module
// a dialog or the terminal, in tests a recording stand-in.
#pragma once

#include "foundation/String.h"

namespace kw {

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A Yes/No question with the question icon and no owner window; true for Yes.
    virtual bool askYesNo(const String& text, const String& caption) = 0;
    // A message with the information icon and no owner window.
    virtual void showInformation(const String& text, const String& caption) = 0;
    // A message that something the user has is at stake (the warning icon); the information's way by default.
    virtual void showWarning(const String& text, const String& caption) { showInformation(text, caption); }
};

} // namespace kw
