/*
 * Turns the messages of a combo box into calls that answer true or false, with results handed out
 * through reference parameters that stay untouched on failure. Text lookups read item by item
 * through getItemText, and selectText chains such a search to the selection.
 */
#include "config_tool/ComboBox.h"

#include <cstring>
#include <vector>

namespace kw::wv {

bool ComboBox::addItem(const String& text, void* data) {
    LRESULT index = SendMessageA(_window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.getText()));
    if (index == CB_ERR || index == CB_ERRSPACE) {
        return false;
    }
    // In a sorted box the new item can land anywhere, so the data goes to the index the control
    // answered.
    return SendMessageA(_window, CB_SETITEMDATA, index, reinterpret_cast<LPARAM>(data)) != CB_ERR;
}

bool ComboBox::getSelectedText(String& out) {
    LRESULT index = SendMessageA(_window, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) {
        return false;
    }
    return getItemText(static_cast<int>(index), out);
}

bool ComboBox::getItemText(int index, String& out) {
    LRESULT length = SendMessageA(_window, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) {
        return false;
    }
    // The length leaves out the closing 0, which CB_GETLBTEXT writes too: 5 characters need 6
    // bytes.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    if (SendMessageA(_window, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buffer.data())) == CB_ERR) {
        return false;
    }
    out = String(buffer.data());
    return true;
}

bool ComboBox::findItem(const String& text, int& index) {
    LRESULT count = SendMessageA(_window, CB_GETCOUNT, 0, 0);
    String item;
    // A failed count is CB_ERR, -1: no pass runs and the answer is false.
    for (int i = 0; i < count; ++i) {
        if (getItemText(i, item) && item == text) {
            index = i;
            return true;
        }
    }
    return false;
}

bool ComboBox::setSelection(int index) {
    LRESULT result = SendMessageA(_window, CB_SETCURSEL, index, 0);
    // Clearing answers CB_ERR although it worked.
    return index == -1 || result != CB_ERR;
}

bool ComboBox::selectText(const String& text) {
    int index = 0;
    return findItem(text, index) && setSelection(index);
}

} // namespace kw::wv
