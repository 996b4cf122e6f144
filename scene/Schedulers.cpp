#include "scene/Schedulers.h"

#include "description/PictureFrameDescription.h"
#include "foundation/Clock.h"
#include "scene/PictureFrameChooser.h"

namespace kw::wv {

ScreensaverScheduler::ScreensaverScheduler(PictureFrameChooser& chooser) : _chooser(chooser) {}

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
    if (_firstSwitch) {
        _chooser.chooseFirst();
    } else {
        _chooser.chooseNext();
    }
    _firstSwitch = false;
    // Loading takes time; the play time and the fade-in start when the figure is ready. A figure that failed to
    // load keeps its play time too, so its empty scene is not replaced in a tight loop.
    const float t = Clock::getSeconds();
    const PictureFrameDescription* shown = _chooser.getShown();
    const float p = shown ? playTime(shown->getTime()) : 30.0f;
    _nextSwitch = _chooser.getChoiceCount() > 1 ? t + p : t + 1000000000.0f;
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

PreviewScheduler::PreviewScheduler(PictureFrameChooser& chooser) : _chooser(chooser) {}

void PreviewScheduler::start(uint32_t now) {
    _deadline = now + Period;
    _chooser.chooseFirst();
}

void PreviewScheduler::step(uint32_t now) {
    if (!Clock::tickPassed(now, _deadline)) return;
    _chooser.chooseNext();
    _deadline = Clock::getTickCount() + Period;
}

} // namespace kw::wv
