/*
 * Reads and moves the thumb through messages to the control, so no position is kept here.
 */
#include "config_tool/Trackbar.h"

#include <commctrl.h>

namespace kw::wv {

bool Trackbar::getPosition(int& out) {
    out = static_cast<int>(SendMessageA(_window, TBM_GETPOS, 0, 0));
    return true;
}

bool Trackbar::setPosition(int position) {
    SendMessageA(_window, TBM_SETPOS, TRUE, position);
    return true;
}

} // namespace kw::wv
