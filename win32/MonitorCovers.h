// Top-most windows over every monitor but the primary one, so that the screensaver hides (and on Windows 9x
// locks) the whole desktop: black covers, or stages of their own where the screensaver dances on every monitor.
// Input on them reaches the picture frame window as if made there. They and the picture frame window are kept in
// the top-most band.
#pragma once

#include "figure/SkinningPasses.h"
#include "scene/Camera.h"
#include "foundation/String.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace kw::wv {

class MonitorStage;

class MonitorCovers {
public:
    // Covers every monitor whose rectangle does not hold the primary screen's origin; with camera, each with a
    // stage seen through it (its figures read in the library's folder) whose figures' frame passes run in the given
    // copy, otherwise in black.
    MonitorCovers(HWND pictureFrameWindow, const Camera* camera, const String& libraryFolder, SkinningPasses passes);
    ~MonitorCovers();
    MonitorCovers(const MonitorCovers&) = delete;
    MonitorCovers& operator=(const MonitorCovers&) = delete;

    // Puts the picture frame window and the covers back into the top-most band, four times a second at most
    // (now is the tick count): each asking costs the window system round trips, and once a frame made them the
    // larger part of the frame's time.
    void keepOnTop(unsigned now);
    int getCount() const { return static_cast<int>(_windows.size()); }
    // The monitors' stages, in the order of the monitors; none with black covers.
    const std::vector<std::unique_ptr<MonitorStage>>& getStages() const { return _stages; }

private:
    HWND _pictureFrameWindow;
    std::vector<std::unique_ptr<MonitorStage>> _stages;
    std::vector<HWND> _windows; // the covers' and the stages' windows
    bool _kept = false;
    unsigned _lastKept = 0;
};

} // namespace kw::wv
