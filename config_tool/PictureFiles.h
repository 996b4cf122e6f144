// The files behind a picture: its 256 × 256 texture in the library, and the library's own copy of the photograph
// it was made from, so that the picture stays editable when the user moves or deletes the original.
#pragma once

#include "library/FileServices.h"
#include "foundation/String.h"

namespace kw::wv {

class Image;
struct Library;

// image itself when it is size × size, else a new image (owned by the caller) with image fitted in.
Image* fitTexture(Image& image, int size, Image*& made);
// The texture file written whole and on the disk before it takes the place of the old one, so that neither a crash
// nor a power cut leaves half a picture; a failure (and why) keeps the old file. A texture file that another program
// holds for a moment is waited for.
FileResult saveTexture(const Image& image, const String& file, int quality);

// The library keeps its copies of pictures that are not JPEG files as JPEG files of this quality: received archives
// and older copies of the program read only JPEG.
const int SourceCopyQuality = 90;

// A copy of the photograph under a free source picture name of the library: its bytes, or for a picture decoded
// whole (not a JPEG file) that picture saved as a JPEG file, read back and compared before it counts. A failure
// (no free name, the photograph unreadable, the disk full) says why and leaves nothing behind. The copy is on the
// disk when it returns.
FileResult keepSourceCopy(const Library& library, FileServices& files, const String& photograph, const Image* whole,
                          String& copy);

} // namespace kw::wv
