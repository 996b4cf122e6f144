/*
 * Keeps the picture and picture frame tables in step with their lists through two shared
 * templates: enter puts an entry into both, release takes it out of both, drops the current
 * pointer and deletes it. The add and remove functions hand them the matching table, list and
 * pointer, while a replacement is done by hand to keep its list position. The face functions at
 * the end work on the frames in the list.
 */
#include "library/LibraryEdits.h"

#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"

namespace kw::wv {

namespace {

const char* const NoComment = "None";

// A table and its list take an entry together or not at all.
template <typename T>
bool enter(HashTable<T*>& table, Dar<T*>& list, T* entry) {
    // The table goes first because it can refuse: a name already there leaves the list untouched.
    if (!table.put(tableKey(entry->getName()), entry)) {
        return false;
    }
    list.append(entry);
    return true;
}

// The entry leaves its table, its list and the current pointer together, and is deleted.
template <typename T>
void release(HashTable<T*>& table, Dar<T*>& list, T*& current, T* entry) {
    // The key is the entry's own name field, so the table must let go of it before the delete.
    table.remove(&entry->getName());
    list.removeValue(entry);
    if (current == entry) {
        current = nullptr;
    }
    delete entry;
}

} // namespace

bool addPicture(Library& library, TextureDescription* picture) {
    return enter(library.textures, library.textureList, picture);
}

void removePicture(Library& library, TextureDescription* picture, Removal removal) {
    // Frames refer to a picture by name, so they are cleared while the picture, which release
    // deletes, can still give it.
    for (int i = 0; i < library.instanceList.getCount(); ++i) {
        library.instanceList[i]->clearTexture(picture->getName());
    }
    if (removal == Removal::ByUser) {
        library.noteDeletedPicture();
    }
    release(library.textures, library.textureList, library.currentTexture, picture);
}

bool addPictureFrame(Library& library, PictureFrameDescription* frame) {
    return enter(library.instances, library.instanceList, frame);
}

void removePictureFrame(Library& library, PictureFrameDescription* frame, Removal removal) {
    if (removal == Removal::ByUser) {
        library.noteDeletedFrame();
    }
    release(library.instances, library.instanceList, library.currentInstance, frame);
}

bool replacePictureFrame(Library& library, PictureFrameDescription* frame, PictureFrameDescription* replacement) {
    int index = -1;
    for (int i = 0; i < library.instanceList.getCount() && index < 0; ++i) {
        index = library.instanceList[i] == frame ? i : -1;
    }
    // A frame missing from the list stops here before the table is touched. Removing the old key
    // first frees the name for the replacement, whose own name field becomes the key.
    if (index < 0 || !library.instances.remove(&frame->getName())) {
        return false;
    }
    library.instances.put(tableKey(replacement->getName()), replacement);
    // Assigned in place, not appended, so that the picture frame indices stay as they are.
    library.instanceList[index] = replacement;
    if (library.currentInstance == frame) {
        library.currentInstance = replacement;
    }
    delete frame;
    return true;
}

String commentByPlace(int index) {
    String comment;
    comment.format("%s (%d)", NoComment, index);
    return comment;
}

String freePictureComment(const Library& library) {
    auto taken = [&library](const String& comment) {
        for (int i = 0; i < library.textureList.getCount(); ++i) {
            if (library.textureList[i]->getComment() == comment) {
                return true;
            }
        }
        return false;
    };
    String comment(NoComment);
    // With "None" and "None 3" taken, this gives "None 2".
    for (int n = 2; taken(comment); ++n) {
        comment.format("%s %d", NoComment, n);
    }
    return comment;
}

bool hasBareFace(const PictureFrameDescription& frame) {
    String texture;
    // A frame whose material lookup fails does not count as bare, so giveFaceToBareFrames passes
    // it over.
    return frame.getMaterialTexture(String(FaceMaterial), texture) && texture.getLength() == 0;
}

void wearOnFace(PictureFrameDescription& frame, const TextureDescription& picture) {
    frame.setMaterialTexture(String(FaceMaterial), picture.getName());
}

void giveFaceToBareFrames(Library& library, const TextureDescription& picture) {
    for (int i = 0; i < library.instanceList.getCount(); ++i) {
        if (hasBareFace(*library.instanceList[i])) {
            wearOnFace(*library.instanceList[i], picture);
        }
    }
}

} // namespace kw::wv
