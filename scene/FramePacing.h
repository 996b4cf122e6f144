// How often the one frame loop draws: no more frames than the display shows. A frame that comes sooner than the
// display's refresh period after the last one waits out the rest of it. The frames' own times decide, not the
// driver's answer to the swap interval request: where the driver ignores the request (while saying it honours
// it) the wait paces the loop, and where it honours it the frames already come on time and nothing waits.
// Portable; the times are microseconds on a clock that wraps.
#pragma once

#include <cstdint>

namespace kw::wv {

// The display's refresh rate when the system cannot tell it.
constexpr int DefaultRefreshRate = 60;
// A preview a few hundred pixels wide shows no more than this many frames a second.
constexpr int PreviewFrameRate = 30;
constexpr int PreviewWidth = 480; // narrower windows are previews

// The time between two frames, in microseconds, of a window width pixels wide on a display refreshing
// refreshRate times a second (0 or 1: unknown).
uint32_t framePeriod(int refreshRate, int width);

// The swap interval the windows ask the driver for: one frame per display refresh, unless ZINTARO_SWAP_INTERVAL
// says otherwise (0 leaves the swaps unpaced, for measuring).
int requestedSwapInterval();
// Whether a GL extension string (names separated by blanks) names the extension; a longer name that begins with
// it does not count.
bool hasGLExtension(const char* extensions, const char* name);

class FramePacing {
public:
    // The wait before a frame that is ready at now, frames period microseconds apart (0: as fast as they come).
    // 0 means the frame begins now; otherwise the caller waits (at most) that long and asks again.
    uint32_t waitBeforeFrame(uint32_t now, uint32_t period);

private:
    bool _started = false;
    uint32_t _begun = 0; // when the last frame began, or was due to when it kept the cadence
};

} // namespace kw::wv
