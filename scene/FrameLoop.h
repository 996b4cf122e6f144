// The one order of a frame, for every player of picture frames (the screensaver, its preview, the configuration
// tool's preview, the native demo): the clock, the schedule, the input, the stage fitted to the surface's size,
// the figures posed and drawn with the schedule's fade, the help banner, the frame shown; and no more frames than
// the display shows.
#pragma once

#include "scene/FramePacing.h"

#include <cstddef>
#include <cstdint>

namespace kw::wv {

struct Library;
class Stage;

// A drawing surface's size in pixels.
struct SurfaceSize {
    int width;
    int height;
};

// What a frame is drawn into: the platform's window and its drawing context.
class FrameSurface {
public:
    virtual ~FrameSurface() = default;
    // Runs the input that has arrived (a window's messages); it may end the run.
    virtual void handleInput() = 0;
    // Makes the drawing context current.
    virtual void beginFrame() = 0;
    // The size the surface has now, after its input ran (a window resized, a screen whose resolution changed):
    // every frame is drawn to it, in its proportions.
    virtual SurfaceSize getSize() const = 0;
    // Shows the frame just drawn.
    virtual void presentFrame() = 0;
    // The time between two frames the surface shows, in microseconds (see framePeriod()); 0, as for frames that
    // go to files, draws them as fast as they come.
    virtual uint32_t getFramePeriod() const { return 0; }
    // Waits at most that many microseconds, less when input arrives (the loop runs it next). A surface without
    // input just sleeps.
    virtual void waitForInput(uint32_t microseconds);
};

// When the current picture frame changes by itself, and how far it is faded in.
class FrameSchedule {
public:
    virtual ~FrameSchedule() = default;
    // The pass's time on the tick count.
    virtual void advance(uint32_t ticks) = 0;
    // The figures' opacity for the pass after its input has run: 0 (black) … 255 (full).
    virtual int getFadeAlpha() = 0;
};

class FrameLoop {
public:
    // schedule may be null (the configuration tool changes the picture frame itself). The banner shows only where
    // it is allowed (the screensaver) and the library's showHelp is set.
    FrameLoop(Stage& stage, FrameSurface& surface, const Library& library, FrameSchedule* schedule,
              bool bannerAllowed);
    // One pass: a frame, or, while it is too early for the next one, a wait for its time that runs the input
    // arriving meanwhile. The scene is posed at the time after the input ran, which may have taken long (a
    // password dialog).
    void runFrame();
    // The frame when its time has come (returning 0), or nothing and how many microseconds are left until then.
    uint32_t runFrameIfDue();
    // Waits at most that long for input on the surface, and runs it.
    void waitForInput(uint32_t microseconds);

private:
    Stage& _stage;
    FrameSurface& _surface;
    const Library& _library;
    FrameSchedule* _schedule;
    bool _bannerAllowed;
    FramePacing _pacing;
};

// One pass of several loops on one thread (the monitors of the screensaver, each at its own pace): every loop whose
// frame is due draws it; when none was, the pass waits for the soonest through the first loop's surface, so that
// no loop's wait makes another one late.
void runFrames(FrameLoop* const* loops, size_t count);

} // namespace kw::wv
