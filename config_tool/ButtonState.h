// The owner-drawn buttons' state machine: how a mouse event moves a button between its looks, and when it counts
// as a click. The window procedure only turns messages into these events.
#pragma once

namespace kw::wv {

enum class ButtonState { Normal = 1, Hover = 2, Pressed = 3, PressedOutside = 4 };

enum class ButtonEvent { MouseMove, ButtonDown, ButtonUp, MouseLeave };

struct ButtonTransition {
    ButtonState state;
    // The listeners are told: a release inside the shape after a press inside it.
    bool clicked;
};

// inside: whether the pointer is within the button's shape (ignored for a mouse leave).
ButtonTransition nextButtonState(ButtonState state, ButtonEvent event, bool inside);

} // namespace kw::wv
