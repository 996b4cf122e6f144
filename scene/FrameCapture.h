// For the programs' test builds only: the frame loop on a settable clock, and its frames copied to a file, so that
// tests see frames no screenshot shows and compare the frames of two players at the same time.
// ZINTARO_TEST_CLOCK=START,STEP starts the clock at START ms (the random numbers seeded from it, as the programs
// seed them from the clock) and moves it STEP ms a frame; ZINTARO_FRAME_CAPTURE names a PPM file that gets the
// frame about once a second, "%u" in the name standing for the frame's tick count.
#pragma once

#include <string>
#include <vector>

namespace kw::wv {

class FrameCapture {
public:
    // Reads both variables and starts the test clock when asked.
    FrameCapture();

    // Before the frame is shown: copies the back buffer (width x height) when a second has passed since the last
    // copy.
    void captureBackBuffer(int width, int height);
    // After the frame is shown: the test clock moves on.
    void frameShown();

private:
    std::string _path;
    unsigned _step = 0;
    bool _captured = false;
    unsigned _lastCapture = 0;
    std::vector<unsigned char> _pixels; // kept from one copy to the next
};

} // namespace kw::wv
