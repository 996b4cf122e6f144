// Precondition hook. Inert in the shipped configuration: callers keep the preconditions themselves.
// Building with ZT_CHECKS reports a failed condition through the log.
#pragma once

#ifdef ZT_CHECKS
#include "foundation/Util.h"
#endif

namespace kw {

template <typename... Args>
inline void failIf(bool condition, const char* message, Args... args) {
#ifdef ZT_CHECKS
    if (condition) {
        Util::printf(message, args...);
    }
#else
    (void)condition;
    (void)message;
    ((void)args, ...);
#endif
}

} // namespace kw
