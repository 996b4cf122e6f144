// The real answers to the library's and the settings' questions: message boxes (MessageBoxDialogs), the shell, the
// current user's registry, the user guide in the Windows directory's vendor folder.
#pragma once

#include "library/SystemServices.h"
#include "win32/MessageBoxDialogs.h"

namespace kw::wv {

class Win32Services : public SystemServices {
public:
    bool askYesNo(const String& text, const String& caption) override { return _dialogs.askYesNo(text, caption); }
    void showInformation(const String& text, const String& caption) override {
        _dialogs.showInformation(text, caption);
    }
    void showWarning(const String& text, const String& caption) override { _dialogs.showWarning(text, caption); }
    bool openAddress(const String& address) override;
    String getGuideAddress() override;
    bool readFlag(const String& key, const String& name, bool& out) override;
    bool readNumber(const String& key, const String& name, uint32_t& out) override;
    bool writeNumber(const String& key, const String& name, uint32_t value) override;
    bool readText(const String& key, const String& name, String& out) override;
    bool writeText(const String& key, const String& name, const String& value) override;
    // A named mutex of the folder's name, which Windows lets go when the process ends however it ends.
    bool holdLibrary(const String& folder) override;
    void showLibraryWindow() override;

private:
    MessageBoxDialogs _dialogs;
    void* _hold = nullptr;
};

} // namespace kw::wv
