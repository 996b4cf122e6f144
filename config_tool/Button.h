// The owner-drawn push buttons of the configuration dialog: a child window of the button class that follows the
// mouse through the button states, paints its own look and tells its listeners of each click.
#pragma once

#include "config_tool/ButtonState.h"
#include "foundation/Dar.h"
#include "foundation/String.h"

#include <windows.h>

namespace kw::wv {

class Button;

class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    virtual void action(Button* button) = 0;
};

class Button {
public:
    explicit Button(HWND parentWindow);
    // Hit test in client pixels: the whole client rectangle.
    virtual bool isInside(int x, int y);
    virtual ~Button();
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;
    virtual void paint() = 0;
    virtual void setPosition(int x, int y);
    virtual void setSize(int w, int h);

    void setVisible(bool visible);
    void setName(const String& name) { _name = name; }
    String getName() const { return _name; }
    HWND getWindow() const { return _window; }
    ButtonState getState() const { return _state; }
    // False, and nothing added, when the listener is already there; the button does not own its listeners.
    bool addListener(ButtonListener* listener);

    static LRESULT CALLBACK buttonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    HWND _parentWindow;
    HWND _window;
    String _name;
    int _width;
    int _height;
    Dar<ButtonListener*> _listeners;
    ButtonState _state;
    // A mouse-leave notification has been asked for and not yet received.
    bool _tracking;

private:
    void onPaint();
    void onMouseMove(int x, int y);
    void onButtonDown(int x, int y);
    void onButtonUp(int x, int y);
    void onMouseLeave();
    // Moves to the state the event leads to, repainting on a change; true when it was a click.
    bool apply(ButtonEvent event, bool inside);
};

} // namespace kw::wv
