// When the current picture frame changes by itself: the screensaver plays each one for its play time between a
// fade from black and a fade to black, then picks another at random; the preview picks another every 30 s
// without fading. Both read the one clock (seconds for the screensaver, milliseconds for the preview).
#pragma once

#include "animation/CubicFunction.h"
#include "scene/FrameLoop.h"

#include <cstdint>

namespace kw::wv {

class PictureFrameChooser;

class ScreensaverScheduler : public FrameSchedule {
public:
    explicit ScreensaverScheduler(PictureFrameChooser& chooser);

    // Starts the fade-out and the switch whose time has come; t is the pass's time in seconds.
    void step(float t);
    void advance(uint32_t ticks) override { step(static_cast<float>(ticks) * 0.001f); }
    // The figures' opacity for the pass after its messages have run: 0 (black) … 255 (full).
    int getFadeAlpha() override;

    float getNextSwitch() const { return _nextSwitch; }
    float getNextFade() const { return _nextFade; }

    // Seconds a picture frame plays for its play time setting 0 … 100.
    static float playTime(int time) { return static_cast<float>(time) * 0.5f + 10.0f; }

private:
    void switchPictureFrame();

    PictureFrameChooser& _chooser;
    float _nextSwitch = -10000.0f;
    float _nextFade = -10000.0f;
    bool _firstSwitch = true;
    CubicFunction<float> _fade;
    float _fadeValue = 0.0f;
    float _time = 0.0f;
};

class PreviewScheduler : public FrameSchedule {
public:
    explicit PreviewScheduler(PictureFrameChooser& chooser);

    // Shows the current picture frame and sets the first deadline; now is the tick count.
    void start(uint32_t now);
    // Picks another picture frame once the deadline has passed.
    void step(uint32_t now);
    void advance(uint32_t ticks) override { step(ticks); }
    // The preview never fades.
    int getFadeAlpha() override { return 255; }

private:
    static constexpr int32_t Period = 30000;

    PictureFrameChooser& _chooser;
    uint32_t _deadline = 0;
};

} // namespace kw::wv
