// A thin wrapper of an edit control.
#pragma once

#include "foundation/String.h"

#include <windows.h>

namespace kw::wv {

class EditControl {
public:
    explicit EditControl(HWND window) : _window(window) {}

    // The given line into out; an empty line leaves out as it was, so clearing a field keeps the stored text.
    bool getLine(int line, String& out);
    bool setText(const String& text);
    bool setLimit(int characters);
    HWND getWindow() const { return _window; }

private:
    HWND _window;
};

} // namespace kw::wv
