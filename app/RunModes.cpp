// Until the rendering code and the configuration tool arrive, every mode returns at once; their code replaces this file.
#include "app/RunModes.h"

namespace kw::wv {

int runScreensaverMode() { return 0; }
int runPreviewMode() { return 0; }
int runConfigurationMode() { return 0; }
int runChangePasswordMode() { return 0; }
void destroyPictureFrameWindow() {}

} // namespace kw::wv
