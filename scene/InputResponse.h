// What an action of the user's input does to the run, the same for every front end: F1's switch of the help
// banner is kept in the settings at once, and every action that ends the run says what follows it (C and E: the
// configuration tool or the email dialog, where the front end has them).
#pragma once

#include "library/RunMode.h"
#include "scene/ScreensaverInput.h"

#include <optional>

namespace kw::wv {

struct Library;
class SettingsStore;

// Empty while the run goes on; otherwise what follows its end.
std::optional<RunOutcome::Next> respondToInput(InputAction action, Library& library, SettingsStore& settings);

} // namespace kw::wv
