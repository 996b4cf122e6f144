// A thin wrapper of a trackbar control (range 0 to 100, the control's default).
#pragma once

#include <windows.h>

namespace kw::wv {

class Trackbar {
public:
    explicit Trackbar(HWND window) : _window(window) {}

    bool getPosition(int& out);
    // Moves the thumb and redraws it.
    bool setPosition(int position);
    HWND getWindow() const { return _window; }

private:
    HWND _window;
};

} // namespace kw::wv
