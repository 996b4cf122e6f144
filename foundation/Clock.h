// The one clock of the program: the system tick count in milliseconds. Tests set it to make schedules,
// fades and clip choices deterministic.
#pragma once

#include <cstdint>

namespace kw {

class Clock {
public:
    static unsigned getTickCount();
    // Seconds as the animation and the scheduling use them: ticks × 0.001 in single precision.
    static float getSeconds() { return static_cast<float>(getTickCount()) * 0.001f; }
    // Microseconds for pacing frames, wrapping; under a test time its milliseconds × 1000.
    static uint32_t getMicroseconds();

    static void setTestTime(unsigned milliseconds);
    static void advanceTestTime(unsigned milliseconds);
    static void clearTestTime();

    // Comparisons of tick counts that stay right when the count passes the signed maximum (after 24.8 days up)
    // or wraps: the difference is compared, not the counts. True when now is past deadline.
    static bool tickPassed(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) > 0; }
    // True when now has not reached limit yet.
    static bool tickBefore(uint32_t now, uint32_t limit) { return static_cast<int32_t>(now - limit) < 0; }
};

} // namespace kw
