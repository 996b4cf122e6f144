// The window class is registered with the first button; the procedure finds its button in the window's user data.
#include "config_tool/Button.h"

#include "config_tool/WidgetClass.h"

namespace kw::wv {

namespace {

const char* const BUTTON_CLASS = "Orbenta Button Class";

} // namespace

Button::Button(HWND parentWindow)
    : _parentWindow(parentWindow), _window(nullptr), _width(10), _height(10), _state(ButtonState::Normal),
      _tracking(false) {
    [[maybe_unused]] static bool registered = registerWidgetClass(BUTTON_CLASS, buttonWindowProc);
    _window = CreateWindowA(BUTTON_CLASS, "button", WS_CHILD, 0, 0, _width, _height, parentWindow, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Button::~Button() {
    if (_window != nullptr) {
        SetWindowLongPtrA(_window, GWLP_USERDATA, 0);
        DestroyWindow(_window);
    }
}

bool Button::isInside(int x, int y) { return x >= 0 && y >= 0 && x < _width && y < _height; }

void Button::setPosition(int x, int y) { SetWindowPos(_window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }

void Button::setSize(int w, int h) {
    _width = w;
    _height = h;
    SetWindowPos(_window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
}

void Button::setVisible(bool visible) { ShowWindow(_window, visible ? SW_SHOW : SW_HIDE); }

bool Button::addListener(ButtonListener* listener) { return addListenerOnce(_listeners, listener); }

bool Button::apply(ButtonEvent event, bool inside) {
    ButtonTransition t = nextButtonState(_state, event, inside);
    if (t.state != _state) {
        _state = t.state;
        InvalidateRect(_window, nullptr, FALSE);
    }
    return t.clicked;
}

void Button::onPaint() {
    paint();
    ValidateRect(_window, nullptr);
}

void Button::onMouseMove(int x, int y) {
    if (!_tracking) {
        TRACKMOUSEEVENT request = {sizeof request, TME_HOVER | TME_LEAVE, _window, HOVER_DEFAULT};
        TrackMouseEvent(&request);
        _tracking = true;
    }
    apply(ButtonEvent::MouseMove, isInside(x, y));
}

void Button::onButtonDown(int x, int y) {
    // Captured even off the shape, so that the release comes back here wherever it happens.
    SetCapture(_window);
    apply(ButtonEvent::ButtonDown, isInside(x, y));
}

void Button::onButtonUp(int x, int y) {
    ReleaseCapture();
    ButtonTransition t = nextButtonState(_state, ButtonEvent::ButtonUp, isInside(x, y));
    _state = t.state;
    InvalidateRect(_window, nullptr, FALSE);
    if (t.clicked) {
        for (int i = 0; i < _listeners.getCount(); ++i) {
            _listeners[i]->action(this);
        }
    }
}

void Button::onMouseLeave() {
    apply(ButtonEvent::MouseLeave, false);
    _tracking = false;
}

LRESULT CALLBACK Button::buttonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* button = reinterpret_cast<Button*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (button == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // Positions are taken unsigned: left of or above a captured button they are large and so outside it.
    int x = LOWORD(lParam);
    int y = HIWORD(lParam);
    switch (message) {
    case WM_PAINT: button->onPaint(); break;
    case WM_MOUSEMOVE: button->onMouseMove(x, y); break;
    case WM_LBUTTONDOWN: button->onButtonDown(x, y); break;
    case WM_LBUTTONUP: button->onButtonUp(x, y); break;
    case WM_MOUSELEAVE: button->onMouseLeave(); break;
    case WM_MOUSEHOVER: break;
    default:
        // No background erase and no cursor reset: the button draws every pixel itself.
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace kw::wv
