/*
 * Makes the parent and child windows that the widget tests run on.
 */
#include "tests/config_tool/widgets/WidgetWindow.h"

namespace widgettest {

WidgetWindow::WidgetWindow() {
    _window = CreateWindowA("STATIC", "widget test parent", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
}

// Destroying the parent also destroys its children, so handles from control() end here.
WidgetWindow::~WidgetWindow() { DestroyWindow(_window); }

HWND WidgetWindow::control(const char* className, DWORD style, int id) {
    // For a child window the menu argument holds its id.
    return CreateWindowA(className, "", WS_CHILD | style, 0, 0, 200, 100, _window,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

} // namespace widgettest
