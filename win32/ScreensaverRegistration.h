// Records Zintaro.scr of the Windows directory as the system's screensaver and switches the screensaver on.
#pragma once

#include "foundation/String.h"

namespace kw::wv {

// Nothing is registered when the program's short path cannot be formed (no Zintaro.scr in the Windows directory).
void registerAsScreensaver(const String& windowsDirectory);

} // namespace kw::wv
