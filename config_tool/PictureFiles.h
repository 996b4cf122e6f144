// The files behind a picture: its 256 × 256 texture in the library, and the library's own copy of the photograph
// it was made from, so that the picture stays editable when the user moves or deletes the original.
#pragma once

#include "foundation/String.h"

namespace kw::wv {

class Image;

// image itself when it is size × size, else a new image (owned by the caller) with image fitted in.
Image* fitTexture(Image& image, int size, Image*& made);
// The first free "images/image%03d.jpg" below the working directory (numbers 0 to 89 in order, then ten random
// ones, as installed pictures are named), made as a byte copy of the photograph; false when none is free or the copy
// fails, and nothing is left behind.
bool keepSourceCopy(const String& workingDirectory, const String& photograph, String& copy);

} // namespace kw::wv
