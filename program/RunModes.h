// The run modes as the program sequence calls them, each returning what follows it, and the one place the
// picture frame window is made.
#pragma once

#include "library/RunMode.h"

namespace kw::wv {

struct AppState;
struct Camera;
class PictureFrameWindow;

RunOutcome runScreensaverMode(AppState& app);
RunOutcome runPreviewMode(AppState& app);
RunOutcome runConfigurationMode(AppState& app);
// The installation of a received archive, then the configuration tool on the new picture frame.
RunOutcome runInstallationMode(AppState& app);
// Ends the process (the password change of the Windows 95/98 screensaver).
[[noreturn]] void runChangePasswordMode(AppState& app);

// The run's picture frame window, width × height at the top left of parent (none: a pop-up).
PictureFrameWindow& createPictureFrameWindow(AppState& app, void* parent, int width, int height,
                                             const Camera& camera);

} // namespace kw::wv
