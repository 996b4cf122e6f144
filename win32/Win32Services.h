// The real answers to the library's and the settings' questions: message boxes, the shell, the current user's
// registry, the user guide in the Windows directory's Orbenta folder. The boxes' texts also go to the standard
// error, where a command line that started the program shows them.
#pragma once

#include "library/SystemServices.h"

namespace kw::wv {

class Win32Services : public SystemServices {
public:
    bool askYesNo(const String& text, const String& caption) override;
    void showInformation(const String& text, const String& caption) override;
    bool openAddress(const String& address) override;
    String getGuideAddress() override;
    bool readFlag(const String& key, const String& name, bool& out) override;
    bool readNumber(const String& key, const String& name, uint32_t& out) override;
    bool writeNumber(const String& key, const String& name, uint32_t value) override;
    bool readText(const String& key, const String& name, String& out) override;
    bool writeText(const String& key, const String& name, const String& value) override;
    void showWarning(const String& text, const String& caption) override;
    // A named mutex of the folder's name, which Windows lets go when the process ends however it ends.
    bool holdLibrary(const String& folder) override;
    void showLibraryWindow() override;

private:
    void* _hold = nullptr;
};

} // namespace kw::wv
