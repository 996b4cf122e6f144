// The user asked and told through message boxes without an owner window, for the screensaver's services and the
// uninstaller alike. Each box's text also goes to the standard error, where a command line that started the
// program shows it.
#pragma once

#include "foundation/UserDialogs.h"

namespace kw::wv {

class MessageBoxDialogs : public UserDialogs {
public:
    bool askYesNo(const String& text, const String& caption) override;
    void showInformation(const String& text, const String& caption) override;
    void showWarning(const String& text, const String& caption) override;
};

} // namespace kw::wv
