/*
 * Paces and draws frames for one or more loops on a single thread. A pass first asks the pacing
 * whether a frame is due, then runs schedule, input, drawing and presentation in that order, or
 * reports the microseconds left.
 */
#include "scene/FrameLoop.h"

#include "figure/DeformableMesh.h"
#include "foundation/Clock.h"
#include "foundation/Platform.h"
#include "library/Library.h"
#include "scene/Stage.h"

namespace kw::wv {

namespace {
// With nothing to show the loop need not spin.
const unsigned IdleMilliseconds = 20;
} // namespace

FrameLoop::FrameLoop(Stage& stage, FrameSurface& surface, const Library& library, FrameSchedule* schedule,
                     bool bannerAllowed)
    : _stage(stage), _surface(surface), _library(library), _schedule(schedule), _bannerAllowed(bannerAllowed) {}

// Rounded up to whole milliseconds: 1500 becomes 2 and 1 becomes 1. Rounding down would turn a
// short wait into a sleep of 0 and a busy loop.
void FrameSurface::waitForInput(uint32_t microseconds) { platform::sleep((microseconds + 999) / 1000); }

void FrameLoop::runFrame() {
    const uint32_t wait = runFrameIfDue();
    if (wait > 0) waitForInput(wait);
}

void FrameLoop::waitForInput(uint32_t microseconds) {
    _surface.waitForInput(microseconds);
    _surface.handleInput();
}

void runFrames(FrameLoop* const* loops, size_t count) {
    // 0 stands for no wait found yet, since a real wait is above 0.
    uint32_t soonest = 0;
    bool drawn = false;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t wait = loops[i]->runFrameIfDue();
        drawn = drawn || wait == 0;
        if (wait > 0 && (soonest == 0 || wait < soonest)) soonest = wait;
    }
    if (!drawn && count > 0) loops[0]->waitForInput(soonest);
}

uint32_t FrameLoop::runFrameIfDue() {
    const uint32_t wait = _pacing.waitBeforeFrame(Clock::getMicroseconds(), _surface.getFramePeriod());
    if (wait > 0) return wait;
    if (_schedule) _schedule->advance(Clock::getTickCount());
    _surface.handleInput();
    // Read after the input has run, because that may have changed the fade; without a schedule the
    // figures are fully opaque.
    const int fadeAlpha = _schedule ? _schedule->getFadeAlpha() : DeformableMesh::Opaque;
    _surface.beginFrame();
    const SurfaceSize size = _surface.getSize();
    _stage.reshape(size.width, size.height);
    _stage.draw(Clock::getSeconds(), fadeAlpha, _bannerAllowed && _library.showHelp);
    _surface.presentFrame();
    if (_library.instanceList.getCount() == 0) platform::sleep(IdleMilliseconds);
    return 0;
}

} // namespace kw::wv
