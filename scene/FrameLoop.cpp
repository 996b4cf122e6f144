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

void FrameSurface::waitForInput(uint32_t microseconds) { platform::sleep((microseconds + 999) / 1000); }

void FrameLoop::runFrame() {
    const uint32_t wait = _pacing.waitBeforeFrame(Clock::getMicroseconds(), _surface.getFramePeriod());
    if (wait > 0) {
        _surface.waitForInput(wait);
        _surface.handleInput();
        return;
    }
    if (_schedule) _schedule->advance(Clock::getTickCount());
    _surface.handleInput();
    const int fadeAlpha = _schedule ? _schedule->getFadeAlpha() : DeformableMesh::Opaque;
    _surface.beginFrame();
    const SurfaceSize size = _surface.getSize();
    _stage.reshape(size.width, size.height);
    _stage.draw(Clock::getSeconds(), fadeAlpha, _bannerAllowed && _library.showHelp);
    _surface.presentFrame();
    if (_library.instanceList.getCount() == 0) platform::sleep(IdleMilliseconds);
}

} // namespace kw::wv
