/*
 * Checks the masked bitmaps, the buttons and the GDI copy of an image against known resources and
 * pixel values. Each widget sits on a hidden parent declared before it, so it is destroyed before
 * its parent. Mouse input goes through SendMessageA, which runs the button's window procedure
 * before returning, so state and call counts can be read right away without a message loop.
 */
#include "config_tool/BitmapButton.h"
#include "config_tool/DIB.h"
#include "config_tool/SimpleButton.h"
#include "config_tool/TransparentBitmap.h"
#include "image/Image.h"
#include "tests/config_tool/widgets/WidgetWindow.h"
#include "tests/support/LogCapture.h"

#include <windows.h>

#include <gtest/gtest.h>

using namespace kw::wv;
using kw::Color;

namespace {

const int BUTTON_MASK = 146;
const int BUTTON_NORMAL = 147;
const int HANDLE_MASK = 150;
const int HANDLE_IMAGE = 151;

class Counter : public ButtonListener {
public:
    void action(Button*) override { ++calls; }
    int calls = 0;
};

} // namespace

TEST(TransparentBitmap, TheShapeIsTheMasksWhitePart) {
    widgettest::WidgetWindow parent;
    struct Case {
        int image, mask, size;
    };
    for (Case c : {Case{BUTTON_NORMAL, BUTTON_MASK, 30}, Case{HANDLE_IMAGE, HANDLE_MASK, 16}}) {
        TransparentBitmap bitmap(parent.get(), c.image, c.mask);
        EXPECT_EQ(bitmap.getWidth(), c.size);
        EXPECT_EQ(bitmap.getHeight(), c.size);
        int h = c.size / 2;
        // Round shapes: the middle is in, the corners are out, and so is everything past the rectangle.
        EXPECT_TRUE(bitmap.contains(h, h)) << c.mask;
        // The first four points are corner pixels and the last four lie one past each edge: at
        // size 30, (29, 29) is still in the rectangle and (30, 15) is not.
        for (auto [x, y] : {std::pair{0, 0}, {c.size - 1, 0}, {0, c.size - 1}, {c.size - 1, c.size - 1}, {-1, h},
                            {h, -1}, {c.size, h}, {h, c.size}}) {
            EXPECT_FALSE(bitmap.contains(x, y)) << c.mask << " at " << x << ", " << y;
        }
    }
}

TEST(TransparentBitmap, AMissingResourceIsLoggedAndContainsNothing) {
    kw::test::LogCapture log;
    widgettest::WidgetWindow parent;
    TransparentBitmap bitmap(parent.get(), 4321, BUTTON_MASK);
    EXPECT_EQ(log.text(), "TransparentBitmap::TransparentBitmap()  Couldn't load bitmap 4321 or mask 146\n");
    EXPECT_EQ(bitmap.getWidth(), 0);
    EXPECT_FALSE(bitmap.contains(0, 0));
}

TEST(BitmapButton, TakesItsSizeFromTheBitmapAndItsShapeFromTheMask) {
    widgettest::WidgetWindow parent;
    BitmapButton button(parent.get(), BUTTON_NORMAL, BUTTON_NORMAL + 1, BUTTON_NORMAL + 2, BUTTON_MASK);
    // This request must change nothing: the client area stays at the bitmap's 30 by 30.
    button.setSize(99, 99);
    RECT r;
    GetClientRect(button.getWindow(), &r);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_TRUE(button.isInside(15, 15));
    EXPECT_FALSE(button.isInside(0, 0));
    EXPECT_EQ(button.getState(), ButtonState::Normal);
    EXPECT_FALSE(IsWindowVisible(button.getWindow())) << "buttons start hidden";
}

TEST(Button, AListenerIsAddedOnceAndToldOncePerClick) {
    widgettest::WidgetWindow parent;
    SimpleButton button(parent.get());
    EXPECT_EQ(button.getColor(), (Color{255, 0, 0, 0}));
    button.setSize(30, 12);
    EXPECT_TRUE(button.isInside(29, 11));
    EXPECT_FALSE(button.isInside(30, 5));
    Counter counter;
    EXPECT_TRUE(button.addListener(&counter));
    // The second add is refused, so the single click below must raise the count to 1 and not 2.
    EXPECT_FALSE(button.addListener(&counter));
    HWND w = button.getWindow();
    SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(button.getState(), ButtonState::Pressed);
    // The release need not hit the pressed pixel: (6, 6) is still inside 30 by 12, so it counts as
    // a click and leaves the button hovered.
    SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(button.getState(), ButtonState::Hover);
    // Left of a captured button the position word wraps round, which is outside too.
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // MAKELPARAM keeps 16 bits of each coordinate, so -3 arrives as 65533.
    SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(-3, 5));
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(button.getState(), ButtonState::Normal);
}

TEST(DIB, RowsGoBottomUpAsBlueGreenRedWithPaddedRows) {
    // Three pixels a row: nine bytes, padded to twelve.
    Image image(3, 2);
    unsigned char* p = image.getPixels();
    for (int i = 0; i < 6; ++i, p += 4) {
        // Every colour byte differs, so a swapped channel, row or column shows up: pixel 4, at (1,
        // 1), gets 41, 42, 43.
        p[0] = static_cast<unsigned char>(10 * i + 1);
        p[1] = static_cast<unsigned char>(10 * i + 2);
        p[2] = static_cast<unsigned char>(10 * i + 3);
        p[3] = 255;
    }
    HDC screen = GetDC(nullptr);
    DIB dib(image, screen);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(dib.getContext(), nullptr);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            int i = y * 3 + x;
            // GetPixel counts y from the top, so the picture must read upright whatever the order
            // of the stored rows.
            EXPECT_EQ(GetPixel(dib.getContext(), x, y), RGB(10 * i + 1, 10 * i + 2, 10 * i + 3)) << x << ", " << y;
        }
    }
}

TEST(DIB, AnEmptyImageIsLoggedAndGivesNoContext) {
    kw::test::LogCapture log;
    Image empty;
    HDC screen = GetDC(nullptr);
    DIB dib(empty, screen);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(dib.getContext(), nullptr);
    EXPECT_EQ(log.text(), "DIB::DIB()  Couldn't create DIB section\n");
}
