#include "config_tool/EditControl.h"

#include <cstring>
#include <vector>

namespace kw::wv {

bool EditControl::getLine(int line, String& out) {
    LRESULT start = SendMessageA(_window, EM_LINEINDEX, line, 0);
    LRESULT length = start < 0 ? 0 : SendMessageA(_window, EM_LINELENGTH, start, 0);
    if (length < 1) {
        return true;
    }
    // The control reads the buffer's size from its first two bytes and does not end the text with a zero.
    std::vector<char> buffer(static_cast<size_t>(length) + 2, '\0');
    WORD size = static_cast<WORD>(length + 1);
    std::memcpy(buffer.data(), &size, sizeof size);
    LRESULT copied = SendMessageA(_window, EM_GETLINE, line, reinterpret_cast<LPARAM>(buffer.data()));
    if (copied < 0 || copied > length + 1) {
        copied = 0;
    }
    buffer[static_cast<size_t>(copied)] = '\0';
    out = String(buffer.data());
    return true;
}

bool EditControl::setText(const String& text) { return SetWindowTextA(_window, text.getText()) != 0; }

bool EditControl::setLimit(int characters) {
    SendMessageA(_window, EM_LIMITTEXT, characters, 0);
    return true;
}

} // namespace kw::wv
