/*
 * Fills one library record from a folder and gives tools sorted lists of what it holds. load()
 * must run before the lists are useful; they contain pointers to the record's descriptions, not
 * copies. Separately, it sets the fixed-function GL matrices for either camera.
 */
#include "tools/preview/LibraryLoader.h"

#include "animation/Matrix4f.h"
#include "scene/Camera.h"
#include "library/FileServices.h"
#include "library/PictureFrameLibrary.h"
#include "foundation/GL.h"

#include <algorithm>
#include <cmath>

namespace kw { namespace wv { namespace tools {

LibraryLoader::LibraryLoader() {}

LibraryLoader::~LibraryLoader() {}

bool LibraryLoader::load(const String& folder) {
    // Set first, because the loading gets the folder only through the record.
    _library.workingDirectory = folder;
    FileServices files;
    return loadPictureFrames(_library, files);
}

std::vector<PictureFrameDescription*> LibraryLoader::getClasses() const {
    auto v = valuesOf(_library.classes);
    std::sort(v.begin(), v.end(), [](PictureFrameDescription* a, PictureFrameDescription* b) {
        // The std::string on the left makes this compare characters; two bare text pointers would
        // compare addresses.
        return std::string(a->getClassName().getText()) < b->getClassName().getText();
    });
    return v;
}

std::vector<PictureFrameDescription*> LibraryLoader::getInstances() const {
    auto v = valuesOf(_library.instances);
    std::sort(v.begin(), v.end(), [](PictureFrameDescription* a, PictureFrameDescription* b) {
        return std::string(a->getName().getText()) < b->getName().getText();
    });
    return v;
}

void LibraryLoader::loadCamera(CameraKind kind, float aspect) {
    // The screensaver's camera, and the configuration preview's closer one that frames the photo panel.
    const Camera& camera = kind == Screensaver ? screensaverCamera : configurationCamera;
    const Matrix4f projection = cameraProjection(camera, aspect);
    const Matrix4f view = cameraView(camera);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.getData());
    // Model-view stays the current matrix mode for the drawing that follows.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.getData());
}

} } } // namespace kw::wv::tools
