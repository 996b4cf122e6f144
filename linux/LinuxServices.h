// The system's answers on a Linux desktop: the settings in a small text file of "key\name=value" lines (written
// whole through a temporary file), messages and questions on the terminal and, where there is a desktop, in a
// dialog (zenity, else xmessage), and addresses opened with xdg-open.
#pragma once

#include "library/SystemServices.h"

#include <map>
#include <string>

namespace kw::wv {

class LinuxServices : public SystemServices {
public:
    // desktop: show dialogs as well as the terminal's lines (DISPLAY is set). guideFile: the user guide of the
    // package's documentation folder.
    LinuxServices(const String& settingsFile, bool desktop, const String& guideFile = String());

    bool askYesNo(const String& text, const String& caption) override;
    void showInformation(const String& text, const String& caption) override;
    bool openAddress(const String& address) override;
    String getGuideAddress() override { return _guide; }

    bool readFlag(const String& key, const String& name, bool& out) override;
    bool readNumber(const String& key, const String& name, uint32_t& out) override;
    bool writeNumber(const String& key, const String& name, uint32_t value) override;
    bool readText(const String& key, const String& name, String& out) override;
    bool writeText(const String& key, const String& name, const String& value) override;

private:
    bool read(const String& key, const String& name, std::string& value) const;
    bool write(const String& key, const String& name, const std::string& value);
    void load();

    std::string _file;
    bool _desktop;
    String _guide;
    std::map<std::string, std::string> _values;
};

} // namespace kw::wv
