#include "program/AppState.h"

#include "config_tool/ConfigurationDialog.h"
#include "library/Settings.h"

namespace kw::wv {

AppState::AppState(HINSTANCE instance) : instanceHandle(instance) {}

// The windows go before the library whose figures they show.
AppState::~AppState() {
    pictureFrameWindow.reset();
    configurationDialog.reset();
}

void AppState::onInputAction(InputAction action, HWND window) {
    switch (action) {
    case InputAction::None:
    case InputAction::HideCursor:
        return;
    case InputAction::ToggleHelp:
        library.showHelp = !library.showHelp;
        saveShowHelp(library, services);
        return;
    case InputAction::ExitToConfigure:
        relaunchConfigure = true;
        break;
    case InputAction::ExitToEmail:
        relaunchEmail = true;
        break;
    case InputAction::Exit:
    case InputAction::ShowCursorAndExit:
        break;
    }
    exit.request(window);
}

} // namespace kw::wv
