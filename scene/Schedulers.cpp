#include "scene/Schedulers.h"

#include "library/Library.h"
#include "description/PictureFrameDescription.h"
#include "foundation/Clock.h"
#include "scene/PictureFrameSelection.h"

namespace kw::wv {

ScreensaverScheduler::ScreensaverScheduler(PictureFrameSelector& selector) : _selector(selector) {}

void ScreensaverScheduler::step(float t) {
    _time = t;
    if (_nextFade < t) {
        _fade.setHermite(1.0f, 0.0f, 0.0f, 0.0f);
        _fade.setDomain(t, t + 1.0f);
        _nextFade = t + 100000000.0f; // until the next switch sets it
    }
    if (_nextSwitch < t) switchPictureFrame();
}

void ScreensaverScheduler::switchPictureFrame() {
    _selector.select(_firstSwitch ? _selector.getLibrary().currentIndex : PictureFrameSelector::Random);
    _firstSwitch = false;
    // Loading takes time; the play time and the fade-in start when the figure is ready. A figure that failed to
    // load keeps its play time too, so its empty scene is not replaced in a tight loop.
    const float t = Clock::getSeconds();
    const Library& library = _selector.getLibrary();
    const float p = library.currentInstance ? playTime(library.currentInstance->getTime()) : 30.0f;
    _nextSwitch = library.instanceList.getCount() > 1 ? t + p : t + 1000000000.0f;
    _nextFade = _nextSwitch - 1.0f;
    _fade.setHermite(0.0f, 1.0f, 0.0f, 0.0f);
    _fade.setDomain(t, t + 1.0f);
    _time = t;
}

int ScreensaverScheduler::getFadeAlpha() {
    // Outside the fade's interval the last value inside it stays.
    _fade.evaluate(_time, _fadeValue);
    return static_cast<int>(_fadeValue * 255.99f);
}

PreviewScheduler::PreviewScheduler(PictureFrameSelector& selector) : _selector(selector) {}

void PreviewScheduler::start(uint32_t now) {
    _deadline = now + Period;
    _selector.select(_selector.getLibrary().currentIndex);
}

void PreviewScheduler::step(uint32_t now) {
    if (!Clock::tickPassed(now, _deadline)) return;
    _selector.select(PictureFrameSelector::Random);
    _deadline = Clock::getTickCount() + Period;
}

} // namespace kw::wv
