/*
 * Makes a window that OpenGL can draw in and takes it down again. The constructor's steps depend
 * on each other: the class before the window, the pixel format before the context, and the context
 * current before the driver is asked about swaps. Drawing then goes between makeCurrent and
 * swapBuffers, which both work on the device context held from construction to destruction.
 */
#include "win32/GLWindow.h"

#include "foundation/GL.h"
#include "foundation/Util.h"
#include "scene/FramePacing.h"

#include <cstdlib>
#include <cstring>

namespace kw::wv {

const char* const GLWindow::ClassName = "OrbentaGLWindowClass";

namespace {

void registerWindowClass(HINSTANCE module) {
    WNDCLASSA existing;
    // The class is registered once per process; each further window finds it here.
    if (GetClassInfoA(module, GLWindow::ClassName, &existing)) return;
    WNDCLASSA windowClass = {};
    // CS_OWNDC gives every window a device context of its own for life, so the pixel format and
    // the rendering context stay with it.
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = GLWindow::ClassName;
    RegisterClassA(&windowClass);
}

void choosePixelFormat(HDC deviceContext) {
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 16;
    format.iLayerType = PFD_MAIN_PLANE;
    // Windows lets a window's pixel format be set only once, and wglCreateContext needs it set.
    SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &format), &format);
}

[[noreturn]] void openGLFailure(HWND parent) {
    MessageBoxA(parent,
                "Zintaro could not initialize your OpenGL driver.\n"
                "Please download a new driver from your video card vendor's website",
                "OpenGL failure!", MB_ICONERROR);
    ExitProcess(static_cast<UINT>(-1));
}

// The loops draw a frame per pass; where the driver can pace the swaps to the display, that keeps a core from
// burning on frames nobody sees. ZINTARO_SWAP_INTERVAL=0 leaves the swaps unpaced (for measuring).
bool requestSwapInterval(int interval) {
    // Both this query and wglGetProcAddress need a current context.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!hasGLExtension(extensions, "WGL_EXT_swap_control")) return false;
    typedef BOOL(WINAPI * SwapIntervalProc)(int);
    SwapIntervalProc swapInterval =
        reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
    // True only for a positive interval the driver accepted. An interval of 0 is still passed on,
    // but the answer is false, as the swaps are then unpaced.
    return swapInterval && swapInterval(interval) && interval > 0;
}

int displayRefreshRate() {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return 0;
    return static_cast<int>(mode.dmDisplayFrequency);
}

} // namespace

GLWindow::GLWindow(HWND parent, int x, int y, int width, int height)
    : _width(width), _height(height), _window(nullptr), _deviceContext(nullptr), _renderingContext(nullptr) {
    HINSTANCE module = GetModuleHandleA(nullptr);
    registerWindowClass(module);
    DWORD style = parent ? WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN : WS_POPUP;
    _window = CreateWindowExA(0, ClassName, "Wavorelle", style, x, y, width, height, parent, nullptr, module, nullptr);
    SetWindowLongPtrA(_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    _deviceContext = GetDC(_window);
    choosePixelFormat(_deviceContext);
    _renderingContext = wglCreateContext(_deviceContext);
    // openGLFailure does not return, so past this line the context exists and is current.
    if (!_renderingContext || !wglMakeCurrent(_deviceContext, _renderingContext)) openGLFailure(parent);
    _swapInterval = requestSwapInterval(requestedSwapInterval());
    _refreshRate = displayRefreshRate();

    ShowWindow(_window, SW_SHOWNORMAL);
    UpdateWindow(_window);
    SetFocus(_window);
}

GLWindow::~GLWindow() {
    Util::printf("GLWindow::~GLWindow   this = 0x%08x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    if (_renderingContext) {
        // The context is released before it is deleted, and the device context before its window
        // is destroyed.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(_renderingContext);
    }
    ReleaseDC(_window, _deviceContext);
    DestroyWindow(_window);
}

void GLWindow::leaveSwapsUnpaced() {
    // The swap interval applies to the current context's window, so another window's would be
    // changed without this.
    makeCurrent();
    requestSwapInterval(0);
    _swapInterval = false;
}

void GLWindow::makeCurrent() { wglMakeCurrent(_deviceContext, _renderingContext); }

void GLWindow::swapBuffers() { SwapBuffers(_deviceContext); }

} // namespace kw::wv
