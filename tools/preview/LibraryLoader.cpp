// The library is read in sorted file order (the program follows the listing order); nothing else differs.
#include "tools/preview/LibraryLoader.h"

#include "animation/Matrix4f.h"
#include "description/ConfigurationParser.h"
#include "foundation/Dar.h"
#include "foundation/GL.h"

#include <algorithm>
#include <cmath>

namespace kw { namespace wv { namespace tools {

namespace {

template <typename T>
std::vector<T*> values(const HashTable<T*>& table) {
    std::vector<T*> out;
    T* value = nullptr;
    for (auto it = table.getIterator(); it.getValue(value); it.next()) out.push_back(value);
    return out;
}

template <typename T>
void deleteValues(HashTable<T*>& table) {
    for (T* value : values(table)) delete value;
}

} // namespace

LibraryLoader::LibraryLoader() {}

LibraryLoader::~LibraryLoader() {
    deleteValues(_instances);
    deleteValues(_classes);
    deleteValues(_textures);
}

bool LibraryLoader::load() {
    Dar<Path*> entries;
    if (!Util::listDirectory(Path("."), entries)) return false;
    std::vector<std::string> classFiles;
    for (int i = 0; i < entries.getCount(); ++i) {
        std::string name = entries[i]->getText();
        delete entries[i];
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".cfg") == 0 && name != "instances.cfg") {
            classFiles.push_back(name);
        }
    }
    std::sort(classFiles.begin(), classFiles.end());
    bool ok = true;
    ConfigurationParser parser;
    for (const std::string& f : classFiles) {
        ok = parser.parse(f.c_str(), &_classes, &_instances, &_textures) && ok;
    }
    return parser.parse("instances.cfg", &_classes, &_instances, &_textures) && ok;
}

std::vector<PictureFrameDescription*> LibraryLoader::getClasses() const {
    auto v = values(_classes);
    std::sort(v.begin(), v.end(), [](PictureFrameDescription* a, PictureFrameDescription* b) {
        return std::string(a->getClassName().getText()) < b->getClassName().getText();
    });
    return v;
}

std::vector<PictureFrameDescription*> LibraryLoader::getInstances() const {
    auto v = values(_instances);
    std::sort(v.begin(), v.end(), [](PictureFrameDescription* a, PictureFrameDescription* b) {
        return std::string(a->getName().getText()) < b->getName().getText();
    });
    return v;
}

void LibraryLoader::loadCamera(CameraKind kind, float aspect) {
    // The screensaver's camera, and the configuration preview's closer one that frames the photo panel.
    float distance = kind == Screensaver ? 4.0f : 1.75f;
    float eyeHeight = kind == Screensaver ? 0.7f : 0.8f;
    Matrix4f projection, view;
    projection.setPerspective(0.31415927f, aspect, 1.0f, 100.0f);
    view.setLookAt(Vector3f(0, eyeHeight, distance), Vector3f(0, eyeHeight, 0), Vector3f(0, 1, 0));
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.getData());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.getData());
}

} } } // namespace kw::wv::tools
