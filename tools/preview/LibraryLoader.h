// Reads an installed library folder with the program's own loading (every class file, then instances.cfg) into a
// library record; plus the drawing of a loaded figure through one of the program's two cameras.
#pragma once

#include "library/Library.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/HashTable.h"

#include <string>
#include <vector>

namespace kw { namespace wv { namespace tools {

class LibraryLoader {
public:
    LibraryLoader();
    ~LibraryLoader();
    LibraryLoader(const LibraryLoader&) = delete;
    LibraryLoader& operator=(const LibraryLoader&) = delete;

    // Reads the library of that folder. False if a file failed to parse.
    bool load(const String& folder);
    const String& getFolder() const { return _library.workingDirectory; }

    // Sorted by name, so that tools see the same order on every run.
    std::vector<PictureFrameDescription*> getClasses() const;
    std::vector<PictureFrameDescription*> getInstances() const;
    int getTextureCount() const { return _library.textures.getCount(); }

    Library& getLibrary() { return _library; }
    HashTable<PictureFrameDescription*>& classTable() { return _library.classes; }
    HashTable<TextureDescription*>& textureTable() { return _library.textures; }

    enum CameraKind { Screensaver, ConfigurationPreview };
    // Loads the camera's projection and view for a viewport of the given aspect (the cameras of the
    // screensaver and of the configuration tool's preview).
    static void loadCamera(CameraKind kind, float aspect);

private:
    Library _library;
};

} } } // namespace kw::wv::tools
