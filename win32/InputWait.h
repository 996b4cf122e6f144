// The wait of the frame loop between frames: it wakes as soon as the thread has input (so that a key or a move
// ends the screensaver at once), with the system timer at its finest while the object lives, since the default
// tick of about 16 ms would stretch a wait of a few milliseconds to a whole refresh or more.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kw::wv {

class InputWait {
public:
    InputWait();
    ~InputWait();
    InputWait(const InputWait&) = delete;
    InputWait& operator=(const InputWait&) = delete;

    // Returns after that many microseconds (rounded up to the timer's milliseconds) or once a message is queued.
    void wait(uint32_t microseconds);

private:
    UINT _resolution = 0; // the timer period asked for; 0 when none was granted
};

} // namespace kw::wv
