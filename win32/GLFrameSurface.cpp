/*
 * Ties a GL window to the frame loop: each frame's messages are dispatched here, and its swap is
 * counted.
 */
#include "win32/GLFrameSurface.h"

#include "foundation/Clock.h"
#include "win32/MessagePump.h"

namespace kw::wv {

GLFrameSurface::GLFrameSurface(HWND parent, int x, int y, int width, int height, const Camera& camera,
                               const String& libraryFolder, SkinningPasses passes)
    : GLWindow(parent, x, y, width, height),
      _stage(static_cast<float>(width) / static_cast<float>(height), camera, libraryFolder, passes) {
    _stage.loadHelpBanner("helpBanner.jpg");
}

// Runs before the members are destroyed, so the stage frees its GL objects in this window's
// context, which the base class deletes afterwards.
GLFrameSurface::~GLFrameSurface() { makeCurrent(); }

void GLFrameSurface::handleInput() { dispatchQueuedMessages(); }

void GLFrameSurface::presentFrame() {
    if (_frames++ == 0) _firstFrame = Clock::getTickCount();
    swapBuffers();
}

} // namespace kw::wv
