/*
 * Registers a window class for the running program's own module; a name that is already registered
 * there makes RegisterClassA fail, and the result is false.
 */
#include "config_tool/WidgetClass.h"

namespace kw::wv {

bool registerWidgetClass(const char* name, WNDPROC procedure) {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOWFRAME);
    windowClass.lpszClassName = name;
    return RegisterClassA(&windowClass) != 0;
}

} // namespace kw::wv
