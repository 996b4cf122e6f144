/*
 * Maps each input action to an optional next step for the run, changing the library and its stored
 * settings only for the help toggle.
 */
#include "scene/InputResponse.h"

#include "library/Library.h"
#include "library/Settings.h"

namespace kw::wv {

std::optional<RunOutcome::Next> respondToInput(InputAction action, Library& library, SettingsStore& settings) {
    switch (action) {
    case InputAction::None:
    case InputAction::HideCursor:
        return std::nullopt;
    case InputAction::ToggleHelp:
        // The flag flips before saving because saveShowHelp receives the library, not the new
        // value.
        library.showHelp = !library.showHelp;
        saveShowHelp(library, settings);
        return std::nullopt;
    case InputAction::ExitToConfigure:
        return RunOutcome::Next::RelaunchConfigure;
    case InputAction::ExitToEmail:
        return RunOutcome::Next::RelaunchEmail;
    case InputAction::Exit:
    // Nothing here touches the cursor; both actions simply quit.
    case InputAction::ShowCursorAndExit:
        break;
    }
    return RunOutcome::Next::Quit;
}

} // namespace kw::wv
