#include "scene/FramePacing.h"

#include <cstdlib>
#include <cstring>

namespace kw::wv {

int requestedSwapInterval() {
    const char* setting = std::getenv("ZINTARO_SWAP_INTERVAL");
    return setting != nullptr ? std::atoi(setting) : 1;
}

bool hasGLExtension(const char* extensions, const char* name) {
    const size_t length = std::strlen(name);
    if (extensions == nullptr || length == 0) return false;
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

uint32_t framePeriod(int refreshRate, int width) {
    int rate = refreshRate > 1 ? refreshRate : DefaultRefreshRate;
    if (width < PreviewWidth && rate > PreviewFrameRate) rate = PreviewFrameRate;
    return (1000000u + static_cast<uint32_t>(rate) / 2) / static_cast<uint32_t>(rate);
}

// A frame a sixteenth of a period early still counts as on time: a display a little faster than the rate the
// system reports (59 for 59.94 Hz) paces the swaps itself, and waiting there would make it miss refreshes. A
// frame that waited and woke up to a sixteenth late keeps the cadence, so that the timer's rounding does not
// lower the rate; later than that (a slow frame, a long pause) the cadence starts again from now instead of
// catching up with a burst of frames, and so it does after a clock that went back.
uint32_t FramePacing::waitBeforeFrame(uint32_t now, uint32_t period) {
    if (period == 0 || !_started) {
        _started = period != 0;
        _begun = now;
        return 0;
    }
    const int64_t slack = period / 16;
    const int64_t since = static_cast<int32_t>(now - _begun);
    if (since >= 0 && since < period - slack) return static_cast<uint32_t>(period - since);
    if (since >= period && since <= period + slack) {
        _begun += period;
    } else {
        _begun = now;
    }
    return 0;
}

} // namespace kw::wv
