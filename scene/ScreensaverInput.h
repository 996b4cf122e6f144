// What the user's input to a picture frame window means: in the screensaver F1 shows or hides the help banner,
// C and E leave it for the configuration tool or the email dialog, any other key, a button or a move of more than
// 50 pixels from where the pointer first was ends it, and the pointer hides five timer ticks after it last moved.
// Outside the screensaver (the preview, the configuration tool's preview) input changes nothing.
#pragma once

#include <cstdint>

namespace kw::wv {

// The keys the rules name, as virtual-key codes (the Windows program's own; other front ends translate to them).
constexpr unsigned KeyF1 = 0x70;
constexpr unsigned KeyC = 'C';
constexpr unsigned KeyE = 'E';

struct InputEvent {
    enum class Kind { Key, MouseMove, MouseButton, Timer };
    Kind kind;
    unsigned key = 0;    // Key
    uint16_t x = 0;      // MouseMove, in the window's coordinates
    uint16_t y = 0;
};

// Where the window is: the screensaver, and whether it has started running (before that keys and buttons are
// only for the banner and the relaunch).
struct InputContext {
    bool screensaver = false;
    bool running = false;
};

// The window's memory of earlier input.
struct InputState {
    int cursorCountdown = -1; // timer ticks until the pointer hides; −1 when it is hidden or never moved
    bool firstMouseMove = true;
    uint16_t originX = 0;
    uint16_t originY = 0;
};

enum class InputAction {
    None,
    ToggleHelp,
    Exit,
    ExitToConfigure,
    ExitToEmail,
    ShowCursorAndExit,
    HideCursor,
};

InputAction screensaverInput(const InputEvent& event, const InputContext& context, InputState& state);

} // namespace kw::wv
