/*
 * Builds and tears down the small library that the configuration tool is tested on. Classes are
 * made first and put in the library, picture frames are then copied from them, and releaseLibrary
 * deletes the objects at the end.
 */
#include "tests/config_tool/ConfigurationToolSupport.h"

#include "image/Image.h"
#include "library/LibraryEdits.h"


namespace configtest {

namespace {
// The table takes a non-const key. The pointer leads to the description's own name, not to a copy.
kw::Hashable* keyOf(const String& name) { return const_cast<String*>(&name); }
} // namespace

void RecordingPreview::setMaterialImage(PictureFrameDescription* d, const String& material, const String& texture,
                                        kw::wv::Image* image) {
    calls.push_back("image " + name(d) + " " + material.getText() + " " + texture.getText() + " " +
                    std::to_string(image->getWidth()) + "x" + std::to_string(image->getHeight()));
}

PictureFrameDescription* makeClass(const char* name, std::initializer_list<const char*> colors) {
    PictureFrameDescription* model = new PictureFrameDescription();
    model->setClassName(String(name));
    uint8_t shade = 10;
    for (const char* material : colors) {
        // Every material gets its own colour: the first is 10, 11, 3, 255 and the second 20, 21,
        // 3, 255.
        model->addMaterialColor(String(material), Color{shade, static_cast<uint8_t>(shade + 1), 3, 255});
        shade = static_cast<uint8_t>(shade + 10);
    }
    model->appendMaterialTexture(String("face"), String(""));
    return model;
}

void addClass(Library& library, PictureFrameDescription* model) {
    library.classes.put(keyOf(model->getClassName()), model);
}

PictureFrameDescription* addInstance(Library& library, const char* className, const char* name) {
    PictureFrameDescription* model = nullptr;
    // The class must have been added before, because model stays null when the name is not found
    // and is dereferenced next.
    library.classes.get(className, model);
    PictureFrameDescription* instance = new PictureFrameDescription(*model);
    instance->setName(String(name));
    kw::wv::addPictureFrame(library, instance);
    return instance;
}

TextureDescription* addTexture(Library& library, const char* name, const char* source) {
    TextureDescription* texture = new TextureDescription();
    texture->setName(String(name));
    texture->setSource(String(source));
    // Four different numbers, so that swapped crop edges would show.
    texture->setCrop(1, 2, 3, 4);
    kw::wv::addPicture(library, texture);
    return texture;
}

void releaseLibrary(Library& library) {
    kw::deleteValues(library.instances);
    kw::deleteValues(library.classes);
    kw::deleteValues(library.textures);
    // The objects went with the tables, so the lists and the current pointers are only reset and
    // no longer lead to deleted memory.
    library.instanceList.setCount(0);
    library.textureList.setCount(0);
    library.currentInstance = nullptr;
    library.currentTexture = nullptr;
}

} // namespace configtest
