// A picture frame as a file of the user's: the archive the mail carries (the instance, its face picture and its
// class) written where the user chose, to attach it to a message by hand, or where a mail program picks it up.
#pragma once

#include "foundation/String.h"

namespace kw {
namespace wv {

class PictureFrameDescription;

// Packs the archive in the working directory (the library's folder) and copies it whole to path, read back
// before it takes path's place, so that a full disk never leaves a cut archive there; the packed one is removed.
// A read-only file at path stays as it is. frameClass (may be null) goes with the picture frame. False with
// errorMessage set to what could not be written and why.
bool savePictureFrame(const String& workingDirectory, const PictureFrameDescription& instance,
                      const PictureFrameDescription* frameClass, const String& path, String& errorMessage);

} // namespace wv
} // namespace kw
