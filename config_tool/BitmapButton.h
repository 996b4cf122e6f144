// A shaped button drawn from three bitmaps (normal, mouse over, pressed) through one mask; the mask is its shape.
#pragma once

#include "config_tool/Button.h"
#include "config_tool/TransparentBitmap.h"

namespace kw::wv {

class BitmapButton : public Button {
public:
    BitmapButton(HWND parentWindow, int normalId, int hoverId, int pressedId, int maskId);
    bool isInside(int x, int y) override;
    ~BitmapButton() override;
    void paint() override;
    // The size is the bitmap's.
    void setSize(int w, int h) override {}
    // Other bitmaps (those of another display scaling), and the size that goes with them.
    void setImages(int normalId, int hoverId, int pressedId, int maskId);

private:
    TransparentBitmap* _normalImage;
    TransparentBitmap* _hoverImage;
    TransparentBitmap* _pressedImage;
};

} // namespace kw::wv
