#include "program/AppState.h"

#include "config_tool/ConfigurationDialog.h"
#include "scene/InputResponse.h"

namespace kw::wv {

AppState::AppState(HINSTANCE instance, SkinningPasses passes) : instanceHandle(instance), skinning(passes) {}

// The windows go before the library whose figures they show.
AppState::~AppState() {
    pictureFrameWindow.reset();
    configurationDialog.reset();
}

void AppState::onInputAction(InputAction action, HWND window) {
    const std::optional<RunOutcome::Next> ending = respondToInput(action, library, services);
    if (!ending) {
        return;
    }
    // A relaunch once asked for stays asked for while the password keeps the screensaver running, the email
    // dialog before the configuration tool.
    if (*ending == RunOutcome::Next::RelaunchEmail || askedByInput == RunOutcome::Next::Quit) {
        askedByInput = *ending;
    }
    exit.request(window);
}

} // namespace kw::wv
