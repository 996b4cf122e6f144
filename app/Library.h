// The user's picture frame library as the program holds it: the description tables, the lists built from them,
// the current picture frame and picture, and the settings that come with them. Portable: no window handles here.
#pragma once

#include "foundation/Dar.h"
#include "foundation/HashTable.h"
#include "foundation/String.h"

#include <cstdint>

namespace kw::wv {

class PictureFrameDescription;
class TextureDescription;

struct Library {
    HashTable<PictureFrameDescription*> classes;
    HashTable<PictureFrameDescription*> instances;
    HashTable<TextureDescription*> textures;
    // The same instances and textures in table iteration order; positions in instanceList are the picture
    // frame indices.
    Dar<PictureFrameDescription*> instanceList;
    Dar<TextureDescription*> textureList;
    int currentIndex = 0;
    PictureFrameDescription* currentInstance = nullptr;
    TextureDescription* currentTexture = nullptr;
    bool showHelp = false;
    uint32_t customColors[16] = {};
};

} // namespace kw::wv
