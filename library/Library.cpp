// The record's own: it owns its descriptions, and names its files in its folder.
#include "library/Library.h"

#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/Path.h"

namespace kw::wv {

String inLibrary(const Library& library, const char* name) { return inFolder(library.workingDirectory, name); }

Library::~Library() {
    deleteValues(instances);
    deleteValues(classes);
    deleteValues(textures);
}

void releasePictureFrames(Library& library) {
    library.instanceList.setCount(0);
    deleteValues(library.instances);
    deleteValues(library.classes);
    library.currentInstance = nullptr;
}

} // namespace kw::wv
