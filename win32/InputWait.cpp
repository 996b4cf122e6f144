#include "win32/InputWait.h"

#include <mmsystem.h>

namespace kw::wv {

InputWait::InputWait() {
    TIMECAPS caps;
    if (timeGetDevCaps(&caps, sizeof caps) != MMSYSERR_NOERROR) return;
    const UINT finest = caps.wPeriodMin > 1 ? caps.wPeriodMin : 1;
    if (timeBeginPeriod(finest) == TIMERR_NOERROR) _resolution = finest;
}

InputWait::~InputWait() {
    if (_resolution != 0) timeEndPeriod(_resolution);
}

void InputWait::wait(uint32_t microseconds) {
    // Messages already in the queue count too, not only those that arrived since the queue was last looked at.
    MsgWaitForMultipleObjectsEx(0, nullptr, (microseconds + 999) / 1000, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

} // namespace kw::wv
