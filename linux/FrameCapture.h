// For tests only (the zintaro-capture build): the frame loop on a settable clock, and its frames written to a PPM
// file about once a second of that clock, as the Windows test build writes them. ZINTARO_TEST_CLOCK=START,STEP
// starts the clock at START ms and moves it STEP ms a frame; ZINTARO_FRAME_CAPTURE names the file, where "%u"
// stands for the frame's tick count.
#pragma once

#include "scene/FrameLoop.h"

#include <string>

namespace kw::wv {

class FrameCapture : public FrameSurface {
public:
    // Sets the test clock (and seeds the random numbers from it, as the program seeds them from the clock) when
    // ZINTARO_TEST_CLOCK asks for it.
    FrameCapture(FrameSurface& surface, int width, int height);

    void handleInput() override { _surface.handleInput(); }
    void beginFrame() override { _surface.beginFrame(); }
    void presentFrame() override;

private:
    void capture(unsigned now);

    FrameSurface& _surface;
    int _width;
    int _height;
    std::string _path;
    unsigned _step = 0;
    bool _captured = false;
    unsigned _lastCapture = 0;
};

} // namespace kw::wv
