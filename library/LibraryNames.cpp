// The names of new files in the library: a picture's texture name and its source picture's file.
#include "library/PictureFrameLibrary.h"

#include "library/FileServices.h"
#include "description/TextureDescription.h"
#include "foundation/Path.h"
#include "foundation/Util.h"

namespace kw::wv {

namespace {

// Attempts 0 to 89 try image000.jpg to image089.jpg in order; the last ten, 90 to 99, use random
// numbers, so a folder with those 90 names taken can still yield one.
const int ImageAttempts = 100;
const int OrderedImageAttempts = 90;

} // namespace

bool freeTextureName(const Library& library, String& name) {
    // A name must be free on the disk as well as in the table, or extraction would overwrite a
    // file no entry names.
    return freeName(library.textures, "tex%04d", name, [&library](const String& candidate) {
        Path file(library.workingDirectory);
        file.append(Path(candidate));
        return Util::exists(file);
    });
}

bool freeImageFile(const Library& library, FileServices& files, String& imageFile) {
    String imageDirectory;
    imageDirectory.format("%s\\images", library.workingDirectory.getText());
    // A failure is only logged; true below means a free name, not a usable folder.
    if (!files.makeFolder(imageDirectory)) {
        Util::printf("Couldn't create image directory \"%s\"\n", imageDirectory.getText());
    }
    for (int attempt = 0; attempt < ImageAttempts; ++attempt) {
        int number = attempt < OrderedImageAttempts ? attempt : Util::random(100, 2000000000);
        imageFile.format("%s\\image%03d.jpg", imageDirectory.getText(), number);
        // Nothing reserves the name, so the caller writes the file before asking again.
        if (!Util::exists(Path(imageFile))) {
            return true;
        }
    }
    return false;
}

} // namespace kw::wv
