/*
 * Opens an X window to draw frames into, or takes over an existing one, puts a GLX context on it
 * and shows the finished frames. The constructor sets up display, window and context in that order
 * and sets _ready only at its end. After that, handleInput() drains the X events, and
 * presentFrame() adds the grey conversion and the frame rate to the drawn frame before it swaps
 * the buffers. X errors and the loss of the window meet in the flag windowGone, which isClosed()
 * reports to the run's loop.
 */
#include "linux/ModuleWindow.h"

#include "foundation/Clock.h"
#include "foundation/Util.h"
#include "scene/FramePacing.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace kw::wv {

namespace {

// X reports errors asynchronously through one handler per process; a window the daemon has destroyed is the one
// the module meets, and it ends the run instead of the process.
bool windowGone = false;

// Xlib's default handler would exit the process; returning from this one lets the run wind down
// through isClosed(). An X error sets the flag whatever request caused it. Xlib forbids requests
// to the display in here; XGetErrorText only looks up a text.
int onXError(Display* display, XErrorEvent* error) {
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    Util::printf("X error: %s (request %d)\n", text, error->request_code);
    windowGone = true;
    return 0;
}

// The keys the screensaver's rules name, as the Windows program's virtual-key codes; other keys stay keys.
unsigned virtualKey(KeySym symbol) {
    if (symbol == XK_F1) return KeyF1;
    if (symbol >= XK_a && symbol <= XK_z) return static_cast<unsigned>('A' + (symbol - XK_a));
    if (symbol >= XK_A && symbol <= XK_Z) return static_cast<unsigned>(symbol);
    // Adding 0x100 keeps the other keys clear of the 8-bit virtual-key codes: Escape, keysym
    // 0xff1b, becomes 0x11b.
    return 0x100 + static_cast<unsigned>(symbol & 0xff);
}

// One frame per display refresh where the driver can pace the swaps.
void requestSwapInterval(Display* display, Window window) {
    const int interval = requestedSwapInterval();
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    // glXGetProcAddress can return an address even for a function the driver does not support, so
    // the extension string has to decide first.
    if (hasGLExtension(extensions, "GLX_EXT_swap_control")) {
        auto swapInterval = reinterpret_cast<void (*)(Display*, GLXDrawable, int)>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        if (swapInterval != nullptr) swapInterval(display, window, interval);
    } else if (hasGLExtension(extensions, "GLX_MESA_swap_control")) {
        auto swapInterval = reinterpret_cast<int (*)(unsigned)>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if (swapInterval != nullptr) swapInterval(static_cast<unsigned>(interval));
    }
}

// A digit of seven segments in a unit box, drawn as quads (segments a–g, clockwise from the top, then the middle).
void drawDigit(int digit, float x, float y, float w, float h) {
    static const unsigned char Segments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    const float t = w * 0.18f;
    // Each box holds left, bottom, right and top, with y upwards, and bit s of the digit's entry
    // switches box s on. The caller must be between glBegin(GL_QUADS) and glEnd, and digit must be
    // 0 to 9. With w = 14 a stroke is 2.52 pixels thick.
    const float boxes[7][4] = {{0, h - t, w, h},       {w - t, h / 2, w, h}, {w - t, 0, w, h / 2}, {0, 0, w, t},
                               {0, 0, t, h / 2},        {0, h / 2, t, h},     {0, h / 2 - t / 2, w, h / 2 + t / 2}};
    for (int s = 0; s < 7; ++s) {
        if (!(Segments[digit] & (1 << s))) continue;
        glVertex2f(x + boxes[s][0], y + boxes[s][1]);
        glVertex2f(x + boxes[s][2], y + boxes[s][1]);
        glVertex2f(x + boxes[s][2], y + boxes[s][3]);
        glVertex2f(x + boxes[s][0], y + boxes[s][3]);
    }
}

int visualClass(const char* name) {
    static const struct {
        const char* name;
        int visualClass;
    } Classes[] = {{"StaticGray", StaticGray},   {"GrayScale", GrayScale}, {"StaticColor", StaticColor},
                   {"PseudoColor", PseudoColor}, {"TrueColor", TrueColor}, {"DirectColor", DirectColor},
                   {"mono", StaticGray}};
    for (const auto& c : Classes) {
        if (strcasecmp(name, c.name) == 0) return c.visualClass;
    }
    // StaticGray is 0 in X's headers, so "not a class" has to be negative and callers test for >=
    // 0.
    return -1;
}

// Whether OpenGL can draw into windows of the visual as the frame loop does: RGBA, double-buffered, with depth.
bool drawsGL(Display* display, XVisualInfo* visual) {
    int gl = 0, rgba = 0, doubleBuffer = 0, depth = 0;
    // glXGetConfig returns 0 for success, so each call is checked first and the value it wrote
    // second. GLX_USE_GL comes first because the other attributes mean nothing for a visual
    // without OpenGL.
    return glXGetConfig(display, visual, GLX_USE_GL, &gl) == 0 && gl && glXGetConfig(display, visual, GLX_RGBA, &rgba) == 0 &&
           rgba && glXGetConfig(display, visual, GLX_DOUBLEBUFFER, &doubleBuffer) == 0 && doubleBuffer &&
           glXGetConfig(display, visual, GLX_DEPTH_SIZE, &depth) == 0 && depth > 0;
}

// The visual -visual names for a window of the module's own (XFree it), or null with the reason logged.
XVisualInfo* chooseVisual(Display* display, int screen, const char* name) {
    if (*name == '\0' || strcasecmp(name, "best") == 0 || strcasecmp(name, "gl") == 0 ||
        strcasecmp(name, "color") == 0) {
        int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                            GLX_DEPTH_SIZE, 16, None};
        XVisualInfo* visual = glXChooseVisual(display, screen, attributes);
        if (visual == nullptr) Util::printf("No double-buffered RGB visual with a depth buffer\n");
        return visual;
    }
    XVisualInfo wanted = {};
    wanted.screen = screen;
    long mask = VisualScreenMask;
    if (strcasecmp(name, "default") == 0) {
        wanted.visualid = XVisualIDFromVisual(DefaultVisual(display, screen));
        mask |= VisualIDMask;
    } else if (visualClass(name) >= 0) {
        wanted.c_class = visualClass(name);
        mask |= VisualClassMask;
    } else {
        wanted.visualid = std::strtoul(name, nullptr, 0);
        mask |= VisualIDMask;
    }
    int count = 0;
    XVisualInfo* visuals = XGetVisualInfo(display, mask, &wanted, &count);
    for (int i = 0; i < count; ++i) {
        if (!drawsGL(display, &visuals[i])) continue;
        // The caller frees the result with XFree, which needs the start of an allocation, not an
        // element inside the visuals array. So the match is fetched again by its id before the
        // array goes. Overwriting count does no harm, as the loop ends here.
        XVisualInfo* chosen = XGetVisualInfo(display, VisualIDMask, &visuals[i], &count);
        XFree(visuals);
        return chosen;
    }
    if (visuals != nullptr) XFree(visuals);
    Util::printf("The visual \"%s\" has no double-buffered RGB OpenGL with a depth buffer\n", name);
    return nullptr;
}

// Drawing over the finished frame in window pixels, origin lower left: nothing of the scene's state applies.
void beginPixelOverlay(int width, int height) {
    // glPushAttrib saves the enables and the matrix mode but not the matrices, so both of those
    // are pushed separately. Each call needs its endPixelOverlay(), or the stacks fill up.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void endPixelOverlay() {
    // Undoes beginPixelOverlay() in reverse: the model-view matrix goes first because that mode is
    // still current, and glPopAttrib comes last to bring back the matrix mode from before.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

} // namespace

// Keeps the Xlib and GLX types out of the header. A zero or null field means "not made", and the
// destructor goes by that; created marks a window of the module's own, the only kind it may
// destroy.
struct ModuleWindow::X {
    Display* display = nullptr;
    Window window = 0;
    bool created = false;
    Colormap colormap = 0;
    GLXContext context = nullptr;
    Atom deleteWindow = 0;
};

ModuleWindow::ModuleWindow(const ModuleOptions& options, ActionHandler onAction)
    : _x(new X), _onAction(std::move(onAction)), _showFrameRate(options.showFrameRate), _mono(options.mono),
      _delay(options.delay) {
    X& x = *_x;
    x.display = XOpenDisplay(nullptr);
    if (x.display == nullptr) {
        Util::printf("Couldn't open the X display \"%s\"\n", XDisplayName(nullptr));
        return;
    }
    // Must come before the first request on a window id from outside: a bad id would otherwise end
    // the process in Xlib's default handler.
    XSetErrorHandler(onXError);
    const int screen = DefaultScreen(x.display);
    XVisualInfo* visual = nullptr;
    if (options.target == ModuleOptions::Target::OwnWindow) {
        visual = chooseVisual(x.display, screen, options.visual.getText());
        if (visual == nullptr) return;
        x.colormap = XCreateColormap(x.display, RootWindow(x.display, screen), visual->visual, AllocNone);
        XSetWindowAttributes set = {};
        set.colormap = x.colormap;
        set.background_pixel = BlackPixel(x.display, screen);
        set.event_mask = KeyPressMask | ButtonPressMask | PointerMotionMask | StructureNotifyMask;
        x.window = XCreateWindow(x.display, RootWindow(x.display, screen), 0, 0, options.width, options.height, 0,
                                 visual->depth, InputOutput, visual->visual,
                                 CWColormap | CWBackPixel | CWEventMask, &set);
        x.created = true;
        _ownWindow = true;
        XStoreName(x.display, x.window, "Zintaro");
        x.deleteWindow = XInternAtom(x.display, "WM_DELETE_WINDOW", False);
        // Without this protocol the window manager's close button would cut the X connection; with
        // it, a ClientMessage arrives in onEvent().
        XSetWMProtocols(x.display, x.window, &x.deleteWindow, 1);
        XMapRaised(x.display, x.window);
    } else {
        x.window = options.target == ModuleOptions::Target::Root ? RootWindow(x.display, screen) : options.windowId;
        // The context takes the visual the window was made with.
        XWindowAttributes attributes = {};
        if (!XGetWindowAttributes(x.display, x.window, &attributes) || windowGone) {
            Util::printf("There is no window 0x%lx\n", static_cast<unsigned long>(x.window));
            return;
        }
        XVisualInfo wanted = {};
        wanted.visualid = XVisualIDFromVisual(attributes.visual);
        int count = 0;
        visual = XGetVisualInfo(x.display, VisualIDMask, &wanted, &count);
        int rgba = 0;
        if (visual == nullptr || glXGetConfig(x.display, visual, GLX_RGBA, &rgba) != 0 || !rgba) {
            Util::printf("The window's visual 0x%lx has no RGB OpenGL\n", static_cast<unsigned long>(wanted.visualid));
            if (visual != nullptr) XFree(visual);
            return;
        }
        // The daemon's window keeps its input; the module only follows its size.
        XSelectInput(x.display, x.window, StructureNotifyMask);
    }
    x.context = glXCreateContext(x.display, visual, nullptr, True);
    XFree(visual);
    if (x.context == nullptr || !glXMakeCurrent(x.display, x.window, x.context)) {
        Util::printf("Couldn't make a GLX context for the window\n");
        return;
    }
    // Needs the context made current above, since the MESA call takes no window and acts on the
    // current context.
    requestSwapInterval(x.display, x.window);
    XWindowAttributes attributes = {};
    XGetWindowAttributes(x.display, x.window, &attributes);
    // A window of the module's own starts with the size asked for; if the window manager gives it
    // another, ConfigureNotify corrects it in onEvent().
    _width = options.target == ModuleOptions::Target::OwnWindow ? options.width : attributes.width;
    _height = options.target == ModuleOptions::Target::OwnWindow ? options.height : attributes.height;
    // XGetWindowAttributes waits for the server's answer, so errors from the requests sent before
    // it have reached onXError() by now and windowGone can be relied on.
    _ready = !windowGone;
}

ModuleWindow::~ModuleWindow() {
    // The frame-rate harness reads this line.
    Util::printf("ModuleWindow: %u frames in %u ms\n", _allFrames, Clock::getTickCount() - _firstFrame);
    X& x = *_x;
    if (x.display == nullptr) return;
    // Also runs after a constructor that gave up early, hence the tests. The context is released
    // before it is destroyed, because a current one would only be marked for deletion, and the
    // display closes last, as the other calls need it.
    if (x.context != nullptr) {
        glXMakeCurrent(x.display, None, nullptr);
        glXDestroyContext(x.display, x.context);
    }
    if (x.created) XDestroyWindow(x.display, x.window);
    if (x.colormap != 0) XFreeColormap(x.display, x.colormap);
    XCloseDisplay(x.display);
}

// Covers a destroyed window and X errors. The close button does not come this way: onEvent() hands
// it to _onAction as Exit.
bool ModuleWindow::isClosed() const { return windowGone; }

uint32_t ModuleWindow::getFramePeriod() const {
    const uint32_t display = framePeriod(0, _width);
    // The longer period wins, so -delay 0 means the display's own period.
    return _delay > display ? _delay : display;
}

void ModuleWindow::handleInput() {
    X& x = *_x;
    // XNextEvent blocks on an empty queue, so XPending is asked before each call and the frame
    // loop never waits here.
    while (XPending(x.display) > 0) {
        XEvent event;
        XNextEvent(x.display, &event);
        onEvent(&event);
    }
}

void ModuleWindow::onEvent(const void* data) {
    const XEvent& event = *static_cast<const XEvent*>(data);
    InputEvent input{InputEvent::Kind::Timer};
    switch (event.type) {
    case ConfigureNotify:
        _width = event.xconfigure.width;
        _height = event.xconfigure.height;
        return;
    case DestroyNotify:
        windowGone = true;
        return;
    case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == _x->deleteWindow) _onAction(InputAction::Exit);
        return;
    case KeyPress: {
        // Index 0 gives the key without Shift or Caps Lock, so q and Q both reach the rules as
        // 'Q'.
        KeySym symbol = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
        input.kind = InputEvent::Kind::Key;
        input.key = virtualKey(symbol);
        break;
    }
    case ButtonPress:
        input.kind = InputEvent::Kind::MouseButton;
        break;
    case MotionNotify:
        input.kind = InputEvent::Kind::MouseMove;
        input.x = static_cast<uint16_t>(event.xmotion.x);
        input.y = static_cast<uint16_t>(event.xmotion.y);
        break;
    default:
        return;
    }
    // Only key, button and motion events get this far. _input is the same object at each call, so
    // what the rules store in it lasts from one event to the next.
    if (_ownWindow) _onAction(screensaverInput(input, {true, true}, _input));
}

void ModuleWindow::beginFrame() {
    glXMakeCurrent(_x->display, _x->window, _x->context);
}

void ModuleWindow::presentFrame() {
    const unsigned now = Clock::getTickCount();
    if (_allFrames++ == 0) _firstFrame = now;
    if (_frames++ == 0) _rateStart = now;
    // n frames span n - 1 intervals: 26 frames at 0, 40, ... 1000 ms give 25 * 1000 / 1000 = 25 a
    // second. The frame that closes one span also opens the next, so _frames restarts at 1. Until
    // the first second is over, _rate is 0.
    if (now - _rateStart >= 1000) {
        _rate = static_cast<float>(_frames - 1) * 1000.0f / static_cast<float>(now - _rateStart);
        _frames = 1;
        _rateStart = now;
    }
    // Grey comes first so that the number keeps its colour. Both must precede the swap, after
    // which the back buffer's contents are undefined.
    if (_mono) turnGrey();
    if (_showFrameRate) drawFrameRate();
    glXSwapBuffers(_x->display, _x->window);
}

// The frame read back, each pixel made its luminance (Rec. 601 weights), and drawn back over itself.
void ModuleWindow::turnGrey() {
    const size_t count = static_cast<size_t>(_width) * static_cast<size_t>(_height);
    if (_pixels.size() != count * 3) _pixels.assign(count * 3, 0);
    // By default rows are padded to 4 bytes: a 101-pixel RGB row of 303 bytes would take 304 and
    // overrun _pixels. glPushAttrib does not cover these settings, so they stay at 1 after the
    // method returns.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, _width, _height, GL_RGB, GL_UNSIGNED_BYTE, _pixels.data());
    unsigned char* rgb = _pixels.data();
    for (size_t i = 0; i < count; ++i) {
        // The weights add up to 256, so the shift by 8 divides by their sum: white stays 255, pure
        // red becomes 255 * 77 >> 8 = 76. Working in place is possible because the write at i
        // never passes the reads from i * 3 on.
        rgb[i] = static_cast<unsigned char>((rgb[i * 3] * 77u + rgb[i * 3 + 1] * 150u + rgb[i * 3 + 2] * 29u) >> 8);
    }
    beginPixelOverlay(_width, _height);
    glRasterPos2i(0, 0);
    glDrawPixels(_width, _height, GL_LUMINANCE, GL_UNSIGNED_BYTE, rgb);
    endPixelOverlay();
}

// The frames of the last second as a number in the lower left corner, over everything.
void ModuleWindow::drawFrameRate() {
    beginPixelOverlay(_width, _height);
    char digits[16];
    // Adding 0.5 before the cast rounds to the nearest whole number: 29.6 shows as 30. _rate is
    // never negative, so the text holds no minus sign that drawDigit() would take for a digit.
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(_rate + 0.5f));
    const float w = 14.0f, h = 24.0f, gap = 6.0f;
    glColor3f(1.0f, 1.0f, 0.2f);
    glBegin(GL_QUADS);
    // Digits start 20 pixels apart, at x = 10, 30, 50 and so on.
    for (int i = 0; digits[i] != '\0'; ++i) drawDigit(digits[i] - '0', 10.0f + i * (w + gap), 10.0f, w, h);
    glEnd();
    endPixelOverlay();
}

} // namespace kw::wv
