/*
 * Tests the button's state machine, a function that takes the current state, a mouse event and
 * whether the pointer is inside, and answers with the next state and whether this was a click. The
 * first test looks at each transition by itself, from a table. The second feeds whole gestures
 * through it, handing each resulting state to the next call, and counts the clicks.
 */
#include "config_tool/ButtonState.h"

#include <gtest/gtest.h>

using kw::wv::ButtonEvent;
using kw::wv::ButtonState;
using kw::wv::nextButtonState;

namespace {

const ButtonState N = ButtonState::Normal;
const ButtonState H = ButtonState::Hover;
const ButtonState P = ButtonState::Pressed;
const ButtonState O = ButtonState::PressedOutside;

// One row of the transition table: the first three fields go in, the last two are expected back.
struct Step {
    ButtonState from;
    ButtonEvent event;
    bool inside;
    ButtonState to;
    bool clicked;
};

const char* name(ButtonEvent e) {
    switch (e) {
    case ButtonEvent::MouseMove: return "move";
    case ButtonEvent::ButtonDown: return "down";
    case ButtonEvent::ButtonUp: return "up";
    case ButtonEvent::MouseLeave: return "leave";
    }
    return "?";
}

} // namespace

TEST(ButtonState, EveryStateAndEventGoesWhereTheTableSays) {
    const ButtonEvent move = ButtonEvent::MouseMove, down = ButtonEvent::ButtonDown, up = ButtonEvent::ButtonUp,
                      leave = ButtonEvent::MouseLeave;
    // Four states with move, down and up, each inside and outside, and with leave, which is listed
    // as outside only: 28 rows. A new state or event needs its rows added by hand.
    const Step steps[] = {
        {N, move, true, H, false},  {N, move, false, N, false}, {H, move, true, H, false},
        {H, move, false, N, false}, {P, move, true, P, false},  {P, move, false, O, false},
        {O, move, true, P, false},  {O, move, false, O, false},

        // A press on the transparent part leaves the state alone (the mouse is captured all the same).
        {N, down, true, P, false},  {N, down, false, N, false}, {H, down, true, P, false},
        {H, down, false, H, false}, {P, down, true, P, false},  {P, down, false, P, false},
        {O, down, true, P, false},  {O, down, false, O, false},

        // Only a release inside after a press clicks; a release outside always drops the press.
        {N, up, true, H, false},    {N, up, false, N, false},   {H, up, true, H, false},
        {H, up, false, N, false},   {P, up, true, H, true},     {P, up, false, N, false},
        {O, up, true, H, true},     {O, up, false, N, false},

        {N, leave, false, N, false}, {H, leave, false, N, false}, {P, leave, false, N, false},
        {O, leave, false, N, false},
    };
    for (const Step& s : steps) {
        auto t = nextButtonState(s.from, s.event, s.inside);
        // The states print as numbers, in the order of the enum.
        EXPECT_EQ(t.state, s.to) << int(s.from) << " " << name(s.event) << (s.inside ? " inside" : " outside");
        EXPECT_EQ(t.clicked, s.clicked) << int(s.from) << " " << name(s.event)
                                        << (s.inside ? " inside" : " outside");
    }
}

TEST(ButtonState, GesturesClickOnlyWhenReleasedOnTheButtonAfterPressingIt) {
    struct Event {
        ButtonEvent event;
        bool inside;
    };
    struct Gesture {
        const char* name;
        std::vector<Event> events;
        int clicks;
        ButtonState end;
    };
    const ButtonEvent move = ButtonEvent::MouseMove, down = ButtonEvent::ButtonDown, up = ButtonEvent::ButtonUp;
    const Gesture gestures[] = {
        {"click", {{move, true}, {down, true}, {up, true}}, 1, H},
        {"drag off and release", {{move, true}, {down, true}, {move, false}, {up, false}}, 0, N},
        {"drag off and back", {{move, true}, {down, true}, {move, false}, {move, true}, {up, true}}, 1, H},
        {"press on the transparent corner", {{move, false}, {down, false}, {move, true}, {up, true}}, 0, H},
        {"press elsewhere, release on it", {{down, false}, {move, true}, {up, true}}, 0, H},
        {"two clicks", {{move, true}, {down, true}, {up, true}, {down, true}, {up, true}}, 2, H},
    };
    for (const Gesture& g : gestures) {
        // Each gesture starts from Normal; the state is carried along only within one gesture.
        ButtonState state = N;
        int clicks = 0;
        for (const Event& e : g.events) {
            auto t = nextButtonState(state, e.event, e.inside);
            state = t.state;
            clicks += t.clicked ? 1 : 0;
        }
        EXPECT_EQ(clicks, g.clicks) << g.name;
        EXPECT_EQ(state, g.end) << g.name;
    }
}
