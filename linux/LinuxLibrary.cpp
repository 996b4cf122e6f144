#include "linux/LinuxLibrary.h"

#include "library/Library.h"
#include "library/LibraryFolder.h"
#include "library/PictureFrameLibrary.h"
#include "library/SystemServices.h"
#include "linux/LinuxPlaces.h"

#include <cstdio>

namespace kw::wv {

// The first start goes through the library's portable decision, the same as on Windows (no earlier version kept a
// library elsewhere here); the classes are read through links from the package's folder, so the program reads one
// folder, the user's.
void openUserLibrary(Library& library, const LinuxPlaces& places, SystemServices& system, const char* program) {
    const LibraryPlaces libraryPlaces{places.libraryFolder, places.classFolder, places.starterFolder, {}};
    String problem;
    if (!prepareLibraryFolder(libraryPlaces, system, problem)) {
        std::fprintf(stderr, "%s: couldn't make the library folder %s: %s\n", program, places.libraryFolder.getText(),
                     problem.getText());
        // Nothing is written into a library that is not set up; the next run tries again.
        library.readOnlyReason.format("the library folder %s could not be set up: %s",
                                      places.libraryFolder.getText(), problem.getText());
    }
    linkClasses(places.classFolder, places.libraryFolder);
    library.workingDirectory = places.libraryFolder;
    // The same rules as on Windows: a file that exists but cannot be read is no empty library, and nothing is
    // saved over it; a file that was read but is damaged is named, and the rest of the library is used.
    if (!loadPictureFrames(library, system)) {
        if (library.isReadOnly()) {
            std::fprintf(stderr, "%s: %s\n", program, library.readOnlyReason.getText());
        }
        for (const String& file : library.damagedFiles) {
            std::fprintf(stderr, "%s: the library file %s/%s is damaged; the rest of the library is used\n", program,
                         places.libraryFolder.getText(), file.getText());
        }
    }
}

} // namespace kw::wv
