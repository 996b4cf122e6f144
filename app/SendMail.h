// The program's entry to mailing: the current picture frame of the library, from the working directory.
#pragma once

#include "foundation/String.h"

namespace kw::wv {

// The current picture frame must exist (the Email command checks it).
bool sendPictureFrame(String& errorMessage);

} // namespace kw::wv
