// A flat colour swatch button: the colour filled in, outlined grey, white under the mouse and black when pressed.
#pragma once

#include "config_tool/Button.h"
#include "foundation/Color.h"

namespace kw::wv {

class SimpleButton : public Button {
public:
    explicit SimpleButton(HWND parentWindow);
    ~SimpleButton() override;
    void paint() override;

    Color getColor() const { return _color; }
    // Makes a new fill brush and repaints.
    void setColor(const Color& color);

private:
    Color _color;
    HBRUSH _brush;
    HPEN _hoverPen;
    HPEN _normalPen;
    HPEN _pressedPen;
    int _penWidth;
};

} // namespace kw::wv
