// The screensaver's input rules, event by event, from a fresh window's state.
#include "scene/ScreensaverInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace kw::wv {
namespace {

using Kind = InputEvent::Kind;

InputEvent key(unsigned code) { return {Kind::Key, code}; }
// The event holds unsigned 16-bit coordinates. The casts are needed because braces do not allow an
// int variable to be narrowed silently, and a negative value would become a large one.
InputEvent move(int x, int y) { return {Kind::MouseMove, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y)}; }
InputEvent button() { return {Kind::MouseButton}; }
InputEvent tick() { return {Kind::Timer}; }

// The first flag tells the screensaver from the other windows, the second whether its loop is
// running.
const InputContext Running{true, true};
const InputContext Starting{true, false};  // the screensaver before its loop runs
const InputContext Preview{false, false};   // /p and the configuration tool's preview

TEST(ScreensaverInput, KeysAndButtons) {
    struct Case {
        InputEvent event;
        InputContext context;
        InputAction expected;
        const char* what;
    } cases[] = {
        {key(KeyF1), Running, InputAction::ToggleHelp, "F1 shows or hides the banner"},
        {key(KeyC), Running, InputAction::ExitToConfigure, "C leaves for the configuration tool"},
        {key(KeyE), Running, InputAction::ExitToEmail, "E leaves for the email dialog"},
        {key('X'), Running, InputAction::Exit, "any other key ends it"},
        {key(0x20), Running, InputAction::Exit, "the space bar too"},
        {key('c'), Running, InputAction::Exit, "the virtual-key code of C is the capital"},
        {button(), Running, InputAction::Exit, "a button ends it"},
        {key(KeyF1), Starting, InputAction::ToggleHelp, "the banner even before the loop runs"},
        {key(KeyC), Starting, InputAction::ExitToConfigure, "C even before the loop runs"},
        {key('X'), Starting, InputAction::None, "other keys only once it runs"},
        {button(), Starting, InputAction::None, "buttons only once it runs"},
        {key(KeyF1), Preview, InputAction::None, "outside the screensaver keys do nothing"},
        {key('X'), Preview, InputAction::None, "nor any other key"},
        {button(), Preview, InputAction::None, "nor a button"},
    };
    // Each case gets a new state, so no event depends on one before it. F1 and C give the same
    // action with and without the loop, so they have to be decided before the check that holds
    // back other keys and buttons. 'c' is 0x63 and not the 0x43 of 'C', so it counts as any other
    // key.
    for (const Case& c : cases) {
        InputState state;
        EXPECT_EQ(c.expected, screensaverInput(c.event, c.context, state)) << c.what;
    }
}

TEST(ScreensaverInput, TheFirstMoveIsTheOriginAndMoreThanFiftyPixelsEnd) {
    struct Case {
        int x, y;
        InputAction expected;
    } cases[] = {
        {100, 100, InputAction::None},               // the origin: the first message after the window appears
        {150, 100, InputAction::None},               // exactly 50 pixels away
        {100, 150, InputAction::None},
        {130, 140, InputAction::None},               // 30² + 40² = 50²
        {151, 100, InputAction::ShowCursorAndExit},  // 51 pixels
        {131, 140, InputAction::ShowCursorAndExit},
        {100, 49, InputAction::ShowCursorAndExit},
    };
    // One state serves all the cases: the first sets the origin and the rest are measured from
    // there, not from the move before. The distance is that of a circle: 31² + 40² = 2561 is more
    // than 50² = 2500 and ends it, while 30² + 40² does not. The last case goes up, 49 − 100 =
    // −51, and counts like 51 to the right.
    InputState state;
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, screensaverInput(move(c.x, c.y), Running, state)) << c.x << ", " << c.y;
        // The origin must stay put even after a move that ends the screensaver, or slow movement
        // in small steps would never add up to 50 pixels.
        EXPECT_EQ(100, state.originX);
        EXPECT_EQ(100, state.originY);
    }
}

TEST(ScreensaverInput, MovesOutsideTheScreensaverNeverEndButStillSetTheOrigin) {
    InputState state;
    EXPECT_EQ(InputAction::None, screensaverInput(move(10, 10), Preview, state));
    // Far more than 50 pixels from the origin at 10, 10, yet without effect, because the context
    // is checked as well as the distance.
    EXPECT_EQ(InputAction::None, screensaverInput(move(900, 700), Preview, state));
    // The flag is cleared once an origin has been taken; it is what keeps a second move from
    // setting a new one.
    EXPECT_FALSE(state.firstMouseMove);
    EXPECT_EQ(10, state.originX);
}

TEST(ScreensaverInput, ThePointerHidesFiveTicksAfterItLastMoved) {
    InputState state;
    EXPECT_EQ(InputAction::None, screensaverInput(tick(), Running, state)) << "never moved: nothing to hide";
    screensaverInput(move(5, 5), Running, state);
    std::vector<InputAction> seen;
    for (int i = 0; i < 7; ++i) seen.push_back(screensaverInput(tick(), Running, state));
    // Five ticks pass without effect and the sixth hides the pointer. The seventh gives None
    // again: hiding is asked for once, and only another move starts a new countdown.
    const std::vector<InputAction> expected = {InputAction::None, InputAction::None,       InputAction::None,
                                               InputAction::None, InputAction::None,       InputAction::HideCursor,
                                               InputAction::None};
    EXPECT_EQ(expected, seen);

    screensaverInput(move(6, 6), Running, state);
    for (int i = 0; i < 3; ++i) screensaverInput(tick(), Running, state);
    screensaverInput(move(7, 7), Running, state); // a move starts the countdown again
    // Three ticks had gone by before the second move. Had it not restarted the countdown, the
    // pointer would hide at the third tick of this loop. Both moves are within 50 pixels of the
    // origin 5, 5, so neither ends the screensaver.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(InputAction::None, screensaverInput(tick(), Running, state)) << i;
    EXPECT_EQ(InputAction::HideCursor, screensaverInput(tick(), Running, state));

    InputState preview;
    screensaverInput(move(5, 5), Preview, preview);
    // Eight ticks are more than the six that hide the pointer in the running screensaver, so
    // outside it the pointer is left alone.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(InputAction::None, screensaverInput(tick(), Preview, preview));
}

} // namespace
} // namespace kw::wv
