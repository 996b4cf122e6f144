/*
 * Translates one window event into an action, given the window's mode and a small memory of
 * pointer movement. Moves reset a countdown that timer events run down, and the first move fixes
 * the origin against which later ones are measured. Only that state is changed; the caller carries
 * out the action.
 */
#include "scene/ScreensaverInput.h"

namespace kw::wv {

namespace {

const int CursorTicks = 5;
// Squared: a move of more than 50 pixels from the first position ends the screensaver.
const int ExitDistanceSquared = 50 * 50;

InputAction onKey(unsigned key, const InputContext& context) {
    if (context.screensaver) {
        // These three keys are tested before the running flag, so they work from the start.
        if (key == KeyF1) return InputAction::ToggleHelp;
        if (key == KeyC) return InputAction::ExitToConfigure;
        if (key == KeyE) return InputAction::ExitToEmail;
    }
    return context.running ? InputAction::Exit : InputAction::None;
}

InputAction onMouseMove(const InputEvent& event, const InputContext& context, InputState& state) {
    state.cursorCountdown = CursorTicks;
    // The first move becomes the origin, so its own distance is zero and it cannot end the run.
    if (state.firstMouseMove) {
        state.originX = event.x;
        state.originY = event.y;
        state.firstMouseMove = false;
    }
    if (!context.screensaver) return InputAction::None;
    const int dx = int(state.originX) - event.x, dy = int(state.originY) - event.y;
    // The limit itself does not count: an offset of (30, 40) gives 2500 and stays, (31, 40) gives
    // 2561 and exits.
    return dx * dx + dy * dy > ExitDistanceSquared ? InputAction::ShowCursorAndExit : InputAction::None;
}

InputAction onTimer(const InputContext& context, InputState& state) {
    if (!context.screensaver) return InputAction::None;
    // After a move, five ticks take the countdown from 5 to 0 and the next returns HideCursor; −1
    // then prevents repeats until the pointer moves again.
    if (state.cursorCountdown == 0) {
        state.cursorCountdown = -1;
        return InputAction::HideCursor;
    }
    if (state.cursorCountdown > 0) --state.cursorCountdown;
    return InputAction::None;
}

} // namespace

InputAction screensaverInput(const InputEvent& event, const InputContext& context, InputState& state) {
    switch (event.kind) {
    case InputEvent::Kind::Key: return onKey(event.key, context);
    case InputEvent::Kind::MouseMove: return onMouseMove(event, context, state);
    case InputEvent::Kind::MouseButton: return context.running ? InputAction::Exit : InputAction::None;
    case InputEvent::Kind::Timer: return onTimer(context, state);
    }
    return InputAction::None;
}

} // namespace kw::wv
