// The window class every owner-drawn widget of the configuration tool uses: redrawn whole on resizing, arrow
// cursor, and a background brush that never shows because the widget paints every pixel itself.
#pragma once

#include "foundation/Dar.h"

#include <windows.h>

namespace kw::wv {

// Registers the class; call it once per process and name (a function-local static does).
bool registerWidgetClass(const char* name, WNDPROC procedure);

// Appends listener unless it is there already; false when it was.
template <typename T>
bool addListenerOnce(Dar<T*>& listeners, T* listener) {
    for (int i = 0; i < listeners.getCount(); ++i) {
        if (listeners[i] == listener) {
            return false;
        }
    }
    listeners.append(listener);
    return true;
}

} // namespace kw::wv
