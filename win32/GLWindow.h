// The base of every OpenGL drawing surface: one window class, a borderless pop-up or child window with a
// double-buffered RGBA pixel format and a depth buffer, and its rendering context.
#pragma once

#include "foundation/String.h"

#include <windows.h>

namespace kw::wv {

class GLWindow {
public:
    // With a parent the window is a child at (x, y); without one, a pop-up. A context that cannot be created or
    // made current ends the process with exit code −1 after telling the user.
    GLWindow(HWND parent, int x, int y, int width, int height);
    virtual ~GLWindow();
    // Around the drawing of a frame: the context made current, then the back buffer presented.
    void makeCurrent();
    void swapBuffers();
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    HWND getWindow() const { return _window; }
    void setName(const String& name) { _name = name; }
    const String& getName() const { return _name; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    // The swaps wait for no display refresh (a second window of the same loop must not halve its rate); the
    // frame loop's pacing keeps the rate.
    void leaveSwapsUnpaced();
    // Whether the driver says it honoured the request for one buffer swap per display refresh (it may not have).
    bool hasSwapInterval() const { return _swapInterval; }
    // The display's refresh rate from the system's display settings; 0 or 1 when it does not know.
    int getRefreshRate() const { return _refreshRate; }

    static const char* const ClassName;

protected:
    int _width;
    int _height;
    String _name;
    HWND _window;
    HDC _deviceContext;
    HGLRC _renderingContext;
    bool _swapInterval = false;
    int _refreshRate = 0;
};

} // namespace kw::wv
