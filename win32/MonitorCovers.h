// Black top-most windows over every monitor but the primary one, so that the screensaver hides (and on
// Windows 9x locks) the whole desktop. Input on them reaches the picture frame window as if made there.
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

    // Keeps the covers in the top-most band, as the loop does with the picture frame window.
    void keepOnTop();
    int getCount() const { return static_cast<int>(_windows.size()); }

private:
    std::vector<HWND> _windows;
};

// Moves a window into the top-most band without moving, sizing or redrawing it.
void keepTopMost(HWND window);

} // namespace kw::wv
