// Black top-most windows over every monitor but the primary one, so that the screensaver hides (and on
// Windows 9x locks) the whole desktop. Input on them reaches the picture frame window as if made there. They and
// the picture frame window are kept in the top-most band.
#pragma once

#include <windows.h>

#include <vector>

namespace kw::wv {

class MonitorCovers {
public:
    // Covers every monitor whose rectangle does not hold the primary screen's origin.
    explicit MonitorCovers(HWND pictureFrameWindow);
    ~MonitorCovers();
    MonitorCovers(const MonitorCovers&) = delete;
    MonitorCovers& operator=(const MonitorCovers&) = delete;

    // Puts the picture frame window and the covers back into the top-most band, four times a second at most
    // (now is the tick count): each asking costs the window system round trips, and once a frame made them the
    // larger part of the frame's time.
    void keepOnTop(unsigned now);
    int getCount() const { return static_cast<int>(_windows.size()); }

private:
    HWND _pictureFrameWindow;
    std::vector<HWND> _windows;
    bool _kept = false;
    unsigned _lastKept = 0;
};

} // namespace kw::wv
