// Reads an installed library folder the way the program does at start: every class file, then instances.cfg,
// into description tables; plus the drawing of a loaded figure through one of the program's two cameras.
#pragma once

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

    // The current directory must be the library folder. False if a file failed to parse.
    bool load();

    // Sorted by name, so that tools see the same order on every run.
    std::vector<PictureFrameDescription*> getClasses() const;
    std::vector<PictureFrameDescription*> getInstances() const;
    int getTextureCount() const { return _textures.getCount(); }

    HashTable<PictureFrameDescription*>& classTable() { return _classes; }
    HashTable<TextureDescription*>& textureTable() { return _textures; }

    enum CameraKind { Screensaver, ConfigurationPreview };
    // Loads the camera's projection and view for a viewport of the given aspect (the cameras of the
    // screensaver and of the configuration tool's preview).
    static void loadCamera(CameraKind kind, float aspect);

private:
    HashTable<PictureFrameDescription*> _classes;
    HashTable<PictureFrameDescription*> _instances;
    HashTable<TextureDescription*> _textures;
};

} } } // namespace kw::wv::tools
