// Natively the context is OSMesa's when the program's gl* symbols resolve to libOSMesa; when they resolve to
// libGL (its dispatcher only follows GLX or EGL contexts) the context is an EGL pbuffer on Mesa's surfaceless
// platform, loaded at run time so that the test programs need not link EGL. On Windows: a hidden window and WGL.
#include "tests/support/OffscreenGL.h"

#include "foundation/GL.h"

#include <cstdio>

#ifdef _WIN32

namespace kw {
namespace test {

// The handles are filled in the order window, device context, rendering context. When create()
// stops half-way, the later ones are still null, and the destructor releases just what exists.
struct OffscreenGL::Backend {
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC renderingContext = nullptr;

    bool create(int width, int height) {
        HINSTANCE instance = GetModuleHandleA(nullptr);
        const char* className = "ZintaroOffscreenGLClass";
        WNDCLASSA wc;
        // A window class stays registered for the life of the process, so a second fixture finds
        // it here and skips the registration.
        if (!GetClassInfoA(instance, className, &wc)) {
            ZeroMemory(&wc, sizeof(wc));
            // The window keeps one device context of its own, so the pixel format and the
            // rendering context stay tied to the same one until the end.
            wc.style = CS_OWNDC;
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = instance;
            wc.lpszClassName = className;
            RegisterClassA(&wc);
        }
        // Without WS_VISIBLE the window never appears on the screen; it exists to carry the device
        // context.
        window = CreateWindowExA(0, className, "OffscreenGL", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                 instance, nullptr);
        if (window == nullptr) {
            std::fprintf(stderr, "OffscreenGL: no window\n");
            return false;
        }
        deviceContext = GetDC(window);
        PIXELFORMATDESCRIPTOR pfd;
        ZeroMemory(&pfd, sizeof(pfd));
        pfd.nSize = sizeof(pfd);
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 24;
        pfd.cAlphaBits = 8;
        pfd.cDepthBits = 16;
        pfd.iLayerType = PFD_MAIN_PLANE;
        int format = ChoosePixelFormat(deviceContext, &pfd);
        // The format has to be set before wglCreateContext, which takes it from the device
        // context. Windows lets a window's pixel format be set just once, hence a new window for
        // each fixture.
        if (format == 0 || !SetPixelFormat(deviceContext, format, &pfd)) {
            std::fprintf(stderr, "OffscreenGL: no pixel format\n");
            return false;
        }
        renderingContext = wglCreateContext(deviceContext);
        if (renderingContext == nullptr) {
            std::fprintf(stderr, "OffscreenGL: wglCreateContext failed\n");
            return false;
        }
        return makeCurrent();
    }

    bool makeCurrent() { return wglMakeCurrent(deviceContext, renderingContext) != FALSE; }

    // Releases in the reverse order of creation: the context is unbound before it is deleted, and
    // the device context goes back while its window still exists.
    ~Backend() {
        if (renderingContext != nullptr) {
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(renderingContext);
        }
        if (deviceContext != nullptr) {
            ReleaseDC(window, deviceContext);
        }
        if (window != nullptr) {
            DestroyWindow(window);
        }
    }
};

} // namespace test
} // namespace kw

#else

#include <EGL/egl.h>
#include <GL/osmesa.h>
#include <dlfcn.h>

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace kw {
namespace test {

namespace {

// The few EGL entry points the fixture needs, looked up in libEGL at run time.
struct EglApi {
    // Set by the first successful dlopen and kept from then on, because the function pointers
    // below point into this library.
    void* library = nullptr;
    bool complete = false; // every entry point below was found
    EGLDisplay (*getPlatformDisplay)(EGLenum, void*, const EGLAttrib*) = nullptr;
    EGLBoolean (*initialize)(EGLDisplay, EGLint*, EGLint*) = nullptr;
    EGLBoolean (*chooseConfig)(EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint*) = nullptr;
    EGLSurface (*createPbufferSurface)(EGLDisplay, EGLConfig, const EGLint*) = nullptr;
    EGLBoolean (*bindAPI)(EGLenum) = nullptr;
    EGLContext (*createContext)(EGLDisplay, EGLConfig, EGLContext, const EGLint*) = nullptr;
    EGLBoolean (*makeCurrent)(EGLDisplay, EGLSurface, EGLSurface, EGLContext) = nullptr;
    EGLBoolean (*destroyContext)(EGLDisplay, EGLContext) = nullptr;
    EGLBoolean (*destroySurface)(EGLDisplay, EGLSurface) = nullptr;

    // F is deduced from the member passed in, so the cast always matches that pointer's declared
    // signature. A missing symbol leaves the pointer null and returns false.
    template <typename F>
    bool find(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(library, name));
        return f != nullptr;
    }

    // The answer of the first call stands: a library that lacks an entry point stays unusable for later fixtures.
    bool load() {
        if (library != nullptr) {
            return complete;
        }
        library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr) {
            return false;
        }
        // The chain stops at the first missing symbol and leaves the later pointers null, so none
        // of them may be called unless load() returned true.
        complete = find(getPlatformDisplay, "eglGetPlatformDisplay") && find(initialize, "eglInitialize") &&
                   find(chooseConfig, "eglChooseConfig") && find(createPbufferSurface, "eglCreatePbufferSurface") &&
                   find(bindAPI, "eglBindAPI") && find(createContext, "eglCreateContext") &&
                   find(makeCurrent, "eglMakeCurrent") && find(destroyContext, "eglDestroyContext") &&
                   find(destroySurface, "eglDestroySurface");
        return complete;
    }
};

// Shared by all fixtures of the process, so the library is loaded at most once, and only if OSMesa
// did not serve.
EglApi egl;

} // namespace

// Mesa keeps a few blocks of its first context until exit; leak checks of the drawing tests should not see them.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker finds this function by its C name. Each line is one pattern, compared with
    // the modules and functions on a leaked block's allocation stack.
    return "leak:libOSMesa.so\nleak:libEGL_mesa.so\nleak:libgallium\n";
}

// Holds either an OSMesa context drawing into buffer or an EGL display, surface and context. A
// non-null osmesa is what marks the first case, and makeCurrent() goes by it.
struct OffscreenGL::Backend {
    std::vector<unsigned char> buffer;
    OSMesaContext osmesa = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    int width = 0;
    int height = 0;

    bool create(int w, int h) {
        width = w;
        height = h;
        if (createOSMesa()) {
            return true;
        }
        // A context may exist here although glGetString did not answer. It must be gone, and
        // osmesa null, before createEgl() runs, or makeCurrent() would bind OSMesa again instead
        // of the EGL context.
        destroyOSMesa();
        return createEgl();
    }

    // OSMesa serves only when this program's glGetString is OSMesa's: then a current context answers it.
    bool createOSMesa() {
        // The numbers ask for 16 depth bits and no stencil or accumulation bits.
        osmesa = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
        if (osmesa == nullptr) {
            return false;
        }
        // Four bytes a pixel, so 64 x 64 takes 16384 bytes. OSMesa draws straight into this
        // memory, so the vector must not be resized or freed while the context is bound.
        buffer.assign(static_cast<size_t>(width) * height * 4, 0);
        return makeCurrent() && glGetString(GL_VERSION) != nullptr;
    }

    bool createEgl() {
        if (!egl.load()) {
            std::fprintf(stderr, "OffscreenGL: libEGL not available\n");
            return false;
        }
        // The surfaceless platform needs no window system, so this also works on a machine without
        // a display server.
        display = egl.getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (display == EGL_NO_DISPLAY || !egl.initialize(display, &major, &minor)) {
            std::fprintf(stderr, "OffscreenGL: no EGL display\n");
            return false;
        }
        // The sizes are minimums, and the list of name and value pairs has to end with EGL_NONE.
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                           EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 16,
                                           EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        if (!egl.chooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
            std::fprintf(stderr, "OffscreenGL: no EGL configuration\n");
            return false;
        }
        const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface = egl.createPbufferSurface(display, config, surfaceAttributes);
        // EGL creates OpenGL ES contexts unless told otherwise, so desktop OpenGL has to be bound
        // before createContext.
        egl.bindAPI(EGL_OPENGL_API);
        context = egl.createContext(display, config, EGL_NO_CONTEXT, nullptr);
        // Surface and context are checked together; whichever one was created stays in its field
        // for the destructor to release.
        if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT || !makeCurrent()) {
            std::fprintf(stderr, "OffscreenGL: no EGL context\n");
            return false;
        }
        // A version string shows that the program's own gl* calls reach this context, not merely
        // that EGL accepted it.
        return glGetString(GL_VERSION) != nullptr;
    }

    bool makeCurrent() {
        if (osmesa != nullptr) {
            return OSMesaMakeCurrent(osmesa, buffer.data(), GL_UNSIGNED_BYTE, width, height) != GL_FALSE;
        }
        return context != EGL_NO_CONTEXT && egl.makeCurrent(display, surface, surface, context) != EGL_FALSE;
    }

    void destroyOSMesa() {
        if (osmesa != nullptr) {
            OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0); // a context still bound keeps its framebuffer
            OSMesaDestroyContext(osmesa);
            osmesa = nullptr;
        }
    }

    // The OSMesa context is unbound and destroyed in the body, before the buffer member it draws
    // into is freed.
    ~Backend() {
        destroyOSMesa();
        // A display can only have come from a loaded library, so the function pointers used below
        // are set. The context is unbound first, since EGL puts off destroying what is still
        // current.
        if (display != EGL_NO_DISPLAY) {
            egl.makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context != EGL_NO_CONTEXT) {
                egl.destroyContext(display, context);
            }
            if (surface != EGL_NO_SURFACE) {
                egl.destroySurface(display, surface);
            }
        }
    }
};

} // namespace test
} // namespace kw

#endif

namespace kw {
namespace test {

OffscreenGL::OffscreenGL(int width, int height)
    : _width(width), _height(height), _ready(false), _backend(new Backend) {
    // A width or height of zero or less is turned down before the backend is asked. After a
    // failure the object can still be used: readPixel() gives zeros and the destructor works as
    // usual.
    _ready = width > 0 && height > 0 && _backend->create(width, height);
    if (_ready) {
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Selected last, so a test starts with the modelview matrix as the current one.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
}

OffscreenGL::~OffscreenGL() {
    delete _backend;
}

void OffscreenGL::makeCurrent() {
    _backend->makeCurrent();
}

OffscreenGL::Pixel OffscreenGL::readPixel(int x, int y) const {
    Pixel p = {0, 0, 0, 0};
    // In a 64 x 64 buffer the valid coordinates run from 0 to 63. Without a context no GL call is
    // made.
    if (!_ready || x < 0 || y < 0 || x >= _width || y >= _height) {
        return p;
    }
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Pixel is four unsigned chars in r, g, b, a order, just what one RGBA pixel fills. The read
    // goes to whichever context is current, so with several fixtures call makeCurrent() first.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

std::vector<unsigned char> OffscreenGL::readPixels() const {
    // Pixel (x, y) starts at byte (y * width + x) * 4; in a 64 x 64 buffer the top-left pixel (0,
    // 63) starts at 16128. Without a context the vector keeps this size and stays all zero.
    std::vector<unsigned char> pixels(static_cast<size_t>(_width) * _height * 4, 0);
    if (_ready) {
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    return pixels;
}

} // namespace test
} // namespace kw
