// The program's small settings in the current user's registry: the current picture frame, the help banner, the
// colour chooser's custom colours, and each picture frame's play frequency and play time (attached by name).
#pragma once

#include "app/Library.h"

namespace kw::wv {

class SystemServices;

extern const char* const SettingsKey;

// After the library is loaded: missing values keep their defaults (index 0, help shown, 50 and 50, colour 0).
void loadSettings(Library& library, SystemServices& system);
// Failures are ignored: the settings are a convenience, never worth an error for the user.
void saveSettings(const Library& library, SystemServices& system);

} // namespace kw::wv
