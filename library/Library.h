// The user's picture frame library as the program holds it: the description tables, the lists built from them,
// the current picture frame and picture, and the settings that come with them. Portable: no window handles here.
#pragma once

#include "foundation/Dar.h"
#include "foundation/HashTable.h"
#include "foundation/String.h"

#include <cstdint>
#include <vector>

namespace kw::wv {

class PictureFrameDescription;
class TextureDescription;

// The key of a description in a table: its own name field, which lives exactly as long as the entry.
inline Hashable* tableKey(const String& name) { return const_cast<String*>(&name); }

// The first name the format makes of 0 … 9999 that is not a key of the table ("tex%04d", "inst%04d") nor taken
// otherwise; false (with name the last one tried) when every one is taken.
template <typename T, typename Taken>
bool freeName(const HashTable<T*>& table, const char* format, String& name, Taken taken) {
    for (int i = 0; i < 10000; ++i) {
        name.format(format, i);
        if (!table.containsKey(&name) && !taken(name)) {
            return true;
        }
    }
    return false;
}

template <typename T>
bool freeName(const HashTable<T*>& table, const char* format, String& name) {
    return freeName(table, format, name, [](const String&) { return false; });
}

// Owns every description in its tables; the lists and the current pointers borrow from them.
struct Library {
    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();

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
    // The screensaver dances on every monitor (the setting allMonitors); off, the others are black.
    bool allMonitors = true;
    uint32_t customColors[16] = {};
    // Where the library's files live; every one is opened by its full name in it, and installing puts the source
    // pictures below it. Empty (a record of no folder) reads and saves nothing.
    String workingDirectory;
    // Loading stopped at a file it could not parse, so the library files on disk hold more than the tables: the
    // first save of the run keeps them aside before writing.
    bool keepAsideBeforeSave = false;
    // The library files that loading found damaged and left out.
    std::vector<String> damagedFiles;
    // Set when the library on disk could not be read whole this run (a file held by another program, refused, cut
    // short, or a class file that could not be brought up to date): what was read is shown, and nothing is saved
    // over the files, since they hold more than the tables. Which file and why, in the words the user is told.
    String readOnlyReason;
    bool isReadOnly() const { return readOnlyReason.getLength() > 0; }
    // The picture frames and pictures on the disk as loaded or last saved, less those the user deleted since: a
    // save never writes fewer, whatever went wrong on the way.
    int frameFloor = 0;
    int pictureFloor = 0;
    void noteDeletedFrame() { frameFloor = frameFloor > 0 ? frameFloor - 1 : 0; }
    void noteDeletedPicture() { pictureFloor = pictureFloor > 0 ? pictureFloor - 1 : 0; }
};

// The user's part of the library's folder, the files a save writes.
inline constexpr const char* InstancesFile = "instances.cfg";
inline constexpr const char* TexturesFile = "textures.cfg";

// A file of the library's folder (workingDirectory) by its bare name.
String inLibrary(const Library& library, const char* name);

// Deletes the instance and class descriptions and forgets the current picture frame; the textures stay.
void releasePictureFrames(Library& library);

} // namespace kw::wv
