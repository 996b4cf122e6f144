// The run modes of the rendering code and of the configuration tool, and the rendering window's teardown, as the
// program sequence calls them.
#pragma once

namespace kw::wv {

int runScreensaverMode();
int runPreviewMode();
int runConfigurationMode();
// Ends the process (the password change of the Windows 95/98 screensaver).
int runChangePasswordMode();
// Destroys the picture frame window of the mode that ran, if there is one.
void destroyPictureFrameWindow();

} // namespace kw::wv
