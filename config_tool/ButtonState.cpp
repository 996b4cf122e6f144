// A press is kept while the mouse is captured, so dragging off and back on still clicks on release.
#include "config_tool/ButtonState.h"

namespace kw::wv {

ButtonTransition nextButtonState(ButtonState state, ButtonEvent event, bool inside) {
    switch (event) {
    case ButtonEvent::MouseMove:
        if (inside) {
            if (state == ButtonState::Normal) {
                return {ButtonState::Hover, false};
            }
            if (state == ButtonState::PressedOutside) {
                return {ButtonState::Pressed, false};
            }
        } else {
            if (state == ButtonState::Hover) {
                return {ButtonState::Normal, false};
            }
            if (state == ButtonState::Pressed) {
                return {ButtonState::PressedOutside, false};
            }
        }
        return {state, false};
    case ButtonEvent::ButtonDown:
        // A press on the transparent part of the bitmap is no press of the button.
        return {inside ? ButtonState::Pressed : state, false};
    case ButtonEvent::ButtonUp:
        if (!inside) {
            return {ButtonState::Normal, false};
        }
        return {ButtonState::Hover, state == ButtonState::Pressed || state == ButtonState::PressedOutside};
    case ButtonEvent::MouseLeave:
        return {ButtonState::Normal, false};
    }
    return {state, false};
}

} // namespace kw::wv
