// The program's small settings in the current user's registry: the current picture frame, the help banner, the
// colour chooser's custom colours, and each picture frame's play frequency and play time (attached by name).
#pragma once

#include "library/Library.h"

#include "BuildSettings.h"

namespace kw::wv {

class SettingsStore;

// The product's key below the current user's root; every value of the program lives below it.
inline constexpr const char* SettingsKey = "Software\\" ZT_VENDOR_FOLDER "\\Zintaro";

// After the library is loaded: missing values keep their defaults (index 0, help shown, 50 and 50, colour 0).
void loadSettings(Library& library, SettingsStore& settings);
// Failures are ignored: the settings are a convenience, never worth an error for the user.
void saveSettings(const Library& library, SettingsStore& settings);
// The help banner's setting alone, at once when the user switches it.
void saveShowHelp(const Library& library, SettingsStore& settings);
// A text value of the product's key: the folder the last photograph came from ("pictureDirectory"), the email
// dialog's fields. A failed read leaves out unchanged; a failed write is ignored.
bool readSettingText(SettingsStore& settings, const String& name, String& out);
void writeSettingText(SettingsStore& settings, const String& name, const String& value);

} // namespace kw::wv
