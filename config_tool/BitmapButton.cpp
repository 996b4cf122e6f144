/*
 * Owns three bitmaps that share one mask and draws the one matching the button's state. The normal
 * bitmap also decides the button's size and which points count as inside, whatever the state.
 * Replacing the set resizes the button and asks for a repaint.
 */
#include "config_tool/BitmapButton.h"

namespace kw::wv {

BitmapButton::BitmapButton(HWND parentWindow, int normalId, int hoverId, int pressedId, int maskId)
    : Button(parentWindow), _normalImage(new TransparentBitmap(_window, normalId, maskId)),
      _hoverImage(new TransparentBitmap(_window, hoverId, maskId)),
      _pressedImage(new TransparentBitmap(_window, pressedId, maskId)) {
    // Called on the base by name, because this class's own setSize does nothing.
    Button::setSize(_normalImage->getWidth(), _normalImage->getHeight());
}

void BitmapButton::setImages(int normalId, int hoverId, int pressedId, int maskId) {
    delete _pressedImage;
    delete _hoverImage;
    delete _normalImage;
    _normalImage = new TransparentBitmap(_window, normalId, maskId);
    _hoverImage = new TransparentBitmap(_window, hoverId, maskId);
    _pressedImage = new TransparentBitmap(_window, pressedId, maskId);
    Button::setSize(_normalImage->getWidth(), _normalImage->getHeight());
    // TRUE erases the background too, so no part of the old shape remains around a smaller one.
    InvalidateRect(_window, nullptr, TRUE);
}

BitmapButton::~BitmapButton() {
    delete _pressedImage;
    delete _hoverImage;
    delete _normalImage;
}

bool BitmapButton::isInside(int x, int y) { return _normalImage->contains(x, y); }

void BitmapButton::paint() {
    // Any state other than hover or pressed shows the normal bitmap.
    TransparentBitmap* image = _normalImage;
    if (_state == ButtonState::Hover) {
        image = _hoverImage;
    } else if (_state == ButtonState::Pressed) {
        image = _pressedImage;
    }
    image->draw(0, 0);
}

} // namespace kw::wv
