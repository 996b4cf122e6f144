// The loops and the password check never block on the queue: they run whatever is queued and go on.
#pragma once

#include <windows.h>

namespace kw::wv {

inline void dispatchQueuedMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

} // namespace kw::wv
