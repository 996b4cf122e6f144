// A hidden top-level window to put the widgets under test on, destroyed with the fixture.
#pragma once

#include <windows.h>

namespace widgettest {

class WidgetWindow {
public:
    WidgetWindow();
    ~WidgetWindow();
    WidgetWindow(const WidgetWindow&) = delete;
    WidgetWindow& operator=(const WidgetWindow&) = delete;

    HWND get() const { return _window; }
    // A child control of a system class (an edit field, a combo box) on the window.
    HWND control(const char* className, DWORD style, int id);

private:
    HWND _window;
};

} // namespace widgettest
