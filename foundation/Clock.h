// The one clock of the program: the system tick count in milliseconds. Tests set it to make schedules,
// fades and clip choices deterministic.
#pragma once

namespace kw {

class Clock {
public:
    static unsigned getTickCount();
    // Seconds as the animation and the scheduling use them: ticks × 0.001 in single precision.
    static float getSeconds() { return static_cast<float>(getTickCount()) * 0.001f; }

    static void setTestTime(unsigned milliseconds);
    static void advanceTestTime(unsigned milliseconds);
    static void clearTestTime();
};

} // namespace kw
