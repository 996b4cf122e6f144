/*
 * Draws a flat button as one filled, outlined rectangle. The constructor makes the fill brush and
 * one pen for each look, paint() chooses a pen by the button's state, and setColor() swaps the
 * brush and asks for a repaint. The object owns all four GDI handles until its destructor deletes
 * them.
 */
#include "config_tool/SimpleButton.h"

namespace kw::wv {

namespace {

HBRUSH brushOf(const Color& c) { return CreateSolidBrush(RGB(c.r, c.g, c.b)); }

} // namespace

SimpleButton::SimpleButton(HWND parentWindow)
    : Button(parentWindow), _color{255, 0, 0, 0}, _brush(brushOf(_color)), _penWidth(2) {
    _hoverPen = CreatePen(PS_SOLID, _penWidth, RGB(255, 255, 255));
    _normalPen = CreatePen(PS_SOLID, _penWidth, RGB(128, 128, 128));
    _pressedPen = CreatePen(PS_SOLID, _penWidth, RGB(0, 0, 0));
    InvalidateRect(_window, nullptr, FALSE);
}

SimpleButton::~SimpleButton() {
    DeleteObject(_brush);
    DeleteObject(_hoverPen);
    DeleteObject(_normalPen);
    DeleteObject(_pressedPen);
}

void SimpleButton::setColor(const Color& color) {
    _color = color;
    HBRUSH old = _brush;
    _brush = brushOf(color);
    DeleteObject(old);
    InvalidateRect(_window, nullptr, FALSE);
}

void SimpleButton::paint() {
    HPEN pen = _normalPen;
    if (_state == ButtonState::Hover) {
        pen = _hoverPen;
    } else if (_state == ButtonState::Pressed) {
        pen = _pressedPen;
    }
    HDC context = GetDC(_window);
    HGDIOBJ oldPen = SelectObject(context, pen);
    HGDIOBJ oldBrush = SelectObject(context, _brush);
    Rectangle(context, 0, 0, _width, _height);
    // GDI can't properly delete a pen or brush that is still selected, so the old ones go back
    // before setColor() or the destructor may delete ours.
    SelectObject(context, oldBrush);
    SelectObject(context, oldPen);
    ReleaseDC(_window, context);
}

} // namespace kw::wv
