// The run modes as the program sequence calls them, and the one place the picture frame window is made.
#pragma once

namespace kw::wv {

struct AppState;
struct Camera;
class PictureFrameWindow;

int runScreensaverMode(AppState& app);
int runPreviewMode(AppState& app);
int runConfigurationMode(AppState& app);
// Ends the process (the password change of the Windows 95/98 screensaver).
int runChangePasswordMode(AppState& app);

// The run's picture frame window, width × height at the top left of parent (none: a pop-up).
PictureFrameWindow& createPictureFrameWindow(AppState& app, void* parent, int width, int height,
                                             const Camera& camera);

} // namespace kw::wv
