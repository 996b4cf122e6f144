// A thin wrapper of a combo box control: each call is one or two standard messages; false when the control
// reports an error.
#pragma once

#include "foundation/String.h"

#include <windows.h>

namespace kw::wv {

class ComboBox {
public:
    explicit ComboBox(HWND window) : _window(window) {}

    bool addItem(const String& text, void* data);
    bool getSelectedText(String& out);
    bool getItemText(int index, String& out);
    // The first item whose text equals text exactly (case counts).
    bool findItem(const String& text, int& index);
    // -1 clears the selection.
    bool setSelection(int index);
    bool selectText(const String& text);
    HWND getWindow() const { return _window; }

private:
    HWND _window;
};

} // namespace kw::wv
