// The configuration tool's widgets on a plain parent window, driven from outside: the Wine test moves the real
// mouse and asks this program, one line on standard input at a time, what it sees.
//   widget_test <photo.jpg> <cropped.ppm>
// Requests ("<n> <request>") are answered on standard output as "<n> <answer>":
//   state <button>          the button's state number
//   rect <widget>           its screen rectangle: left top right bottom
//   dump <widget> <file>    writes the widget's pixels as read from its window's device context (PPM)
//   crop                    getCrop's corners, then the square's centre and half-size in control pixels
//   help                    the help line's text
//   cursor                  the mouse cursor now: arrow, move, nesw, nwse, ns or we
//   load <file>             loads another photograph into the cropper ("loaded" once any message box is closed)
//   reset                   the default crop, rebuilt at once
//   quit
// Listener calls are reported as they happen: "action <button>" and "cropped <w> <h> <x1> <y1> <x2> <y2>" (the
// image is written to cropped.ppm).
#include "config_tool/BitmapButton.h"
#include "config_tool/HelpLine.h"
#include "config_tool/HelpTexts.h"
#include "config_tool/ImageCropper.h"
#include "config_tool/SimpleButton.h"
#include "image/Image.h"
#include "image/JPEG.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace kw::wv;
using kw::Color;

namespace {

const char* const CAPTION = "Zintaro widget test";
const UINT WM_REQUEST = WM_APP + 1;
const COLORREF BACKGROUND = RGB(212, 208, 200);
const int CROPPER_SIZE = 256;

HWND mainWindow = nullptr;
HBRUSH backgroundBrush = nullptr;
BitmapButton* previousButton = nullptr;
BitmapButton* nextButton = nullptr;
SimpleButton* colorButton = nullptr;
ImageCropper* cropper = nullptr;
std::string croppedPath;

void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

bool writePPM(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    return std::fclose(f) == 0;
}

class Reporter : public ButtonListener, public ImageCropperListener {
public:
    void action(Button* button) override { report("action %s", button->getName().getText()); }

    void imageCropped(ImageCropper* from, Image* image) override {
        int x1, y1, x2, y2;
        from->getCrop(x1, y1, x2, y2);
        std::vector<unsigned char> rgb;
        const unsigned char* p = image->getPixels();
        for (int i = 0; i < image->getWidth() * image->getHeight(); ++i, p += 4) {
            rgb.insert(rgb.end(), p, p + 3);
        }
        writePPM(croppedPath, image->getWidth(), image->getHeight(), rgb);
        report("cropped %d %d %d %d %d %d", image->getWidth(), image->getHeight(), x1, y1, x2, y2);
    }
};

Reporter reporter;

Button* buttonNamed(const std::string& name) {
    for (Button* b : {static_cast<Button*>(previousButton), static_cast<Button*>(nextButton),
                      static_cast<Button*>(colorButton)}) {
        if (name == b->getName().getText()) {
            return b;
        }
    }
    return nullptr;
}

HWND widgetWindow(const std::string& name) {
    if (name == "window") {
        return mainWindow;
    }
    if (name == "cropper") {
        return cropper->getWindow();
    }
    Button* button = buttonNamed(name);
    return button != nullptr ? button->getWindow() : nullptr;
}

// What the window's device context holds now, after every pending paint has been done.
bool dump(HWND window, const std::string& path) {
    RedrawWindow(mainWindow, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r;
    GetClientRect(window, &r);
    int w = r.right, h = r.bottom;
    HDC windowContext = GetDC(window);
    HDC memory = CreateCompatibleDC(windowContext);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(windowContext, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, w, h, windowContext, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<unsigned char> rgb;
    const unsigned char* p = static_cast<const unsigned char*>(bits);
    for (int i = 0; i < w * h; ++i, p += 4) {
        rgb.push_back(p[2]);
        rgb.push_back(p[1]);
        rgb.push_back(p[0]);
    }
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, windowContext);
    return writePPM(path, w, h, rgb);
}

const char* cursorName(HCURSOR cursor) {
    const std::pair<LPCSTR, const char*> cursors[] = {{IDC_ARROW, "arrow"}, {IDC_SIZEALL, "move"},
                                                      {IDC_SIZENESW, "nesw"}, {IDC_SIZENWSE, "nwse"},
                                                      {IDC_SIZENS, "ns"},   {IDC_SIZEWE, "we"}};
    for (const auto& [id, name] : cursors) {
        if (LoadCursorA(nullptr, id) == cursor) {
            return name;
        }
    }
    return "other";
}

// A picture that cannot be read is told as the configuration tool tells it.
void loadInto(ImageCropper& target, const char* file) {
    kw::String failure;
    if (!target.load(kw::String(file), failure)) {
        MessageBoxA(mainWindow, failure.getText(), "Can't load image!", MB_ICONINFORMATION);
    }
}

void answer(const std::string& line) {
    char id[32] = {}, what[32] = {}, name[1024] = {}, path[1024] = {};
    std::sscanf(line.c_str(), "%31s %31s %1023s %1023[^\n]", id, what, name, path);
    std::string request = what;
    if (request == "state") {
        Button* button = buttonNamed(name);
        report("%s %d", id, button != nullptr ? static_cast<int>(button->getState()) : 0);
    } else if (request == "rect") {
        RECT r = {};
        HWND window = widgetWindow(name);
        if (window != nullptr) {
            GetWindowRect(window, &r);
        }
        report("%s %ld %ld %ld %ld", id, r.left, r.top, r.right, r.bottom);
    } else if (request == "dump") {
        HWND window = widgetWindow(name);
        report("%s %s", id, window != nullptr && dump(window, path) ? "dumped" : "failed");
    } else if (request == "crop") {
        int x1, y1, x2, y2;
        cropper->getCrop(x1, y1, x2, y2);
        const CropSquare& s = cropper->getSquare();
        report("%s %d %d %d %d %d %d %d", id, x1, y1, x2, y2, s.centerX, s.centerY, s.halfSize);
    } else if (request == "help") {
        char text[512] = {};
        GetDlgItemTextA(mainWindow, HELP_LINE_ID, text, sizeof text);
        report("%s %s", id, text);
    } else if (request == "cursor") {
        report("%s %s", id, cursorName(GetCursor()));
    } else if (request == "load") {
        loadInto(*cropper, name);
        report("%s loaded", id);
    } else if (request == "reset") {
        cropper->resetCrop();
        report("%s reset", id);
    } else if (request == "quit") {
        report("%s bye", id);
        DestroyWindow(mainWindow);
    } else {
        report("%s unknown request", id);
    }
}

DWORD WINAPI readRequests(void*) {
    char line[2048];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        PostMessageA(mainWindow, WM_REQUEST, 0, reinterpret_cast<LPARAM>(new std::string(line)));
    }
    return 0;
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_REQUEST: {
        auto* line = reinterpret_cast<std::string*>(lParam);
        answer(*line);
        delete line;
        return 0;
    }
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), BACKGROUND);
        return reinterpret_cast<LRESULT>(backgroundBrush);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

void label(const char* text, int x, int y, int w) {
    CreateWindowA("STATIC", text, WS_CHILD | WS_VISIBLE, x, y, w, 16, mainWindow, nullptr, GetModuleHandleA(nullptr),
                  nullptr);
}

BitmapButton* arrow(int normalId, int maskId, const char* name, int x, const char* help) {
    auto* button = new BitmapButton(mainWindow, normalId, normalId + 1, normalId + 2, maskId);
    button->setPosition(x, 40);
    button->setName(name);
    button->setVisible(true);
    button->addListener(&reporter);
    addHelpInformation(button->getWindow(), help);
    return button;
}

void build(const char* photo) {
    label("Arrow buttons", 20, 16, 120);
    previousButton = arrow(147, 146, "previous", 20, help::PREVIOUS_PICTURE_FRAME);
    nextButton = arrow(157, 156, "next", 70, help::NEXT_PICTURE_FRAME);
    // A listener added twice is still told once per click.
    nextButton->addListener(&reporter);

    label("Colour button", 20, 90, 120);
    colorButton = new SimpleButton(mainWindow);
    colorButton->setPosition(20, 114);
    colorButton->setSize(30, 12);
    colorButton->setName("color");
    colorButton->setColor(Color{40, 160, 80, 255});
    colorButton->setVisible(true);
    colorButton->addListener(&reporter);
    addHelpInformation(colorButton->getWindow(), help::COLOR_BUTTON);

    CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 20, 300, 330, 33, mainWindow,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(HELP_LINE_ID)), GetModuleHandleA(nullptr), nullptr);
    setHelpDialog(mainWindow);
    addHelpInformation(mainWindow, help::DIALOG);

    cropper = new ImageCropper(mainWindow, 380, 20, CROPPER_SIZE, CROPPER_SIZE);
    cropper->addListener(&reporter);
    loadInto(*cropper, photo);
    // The crop a new picture gets in the dialog: a tenth in from each side, read by its width.
    std::unique_ptr<Image> source(JPEG::load(photo));
    if (source) {
        int w = source->getWidth(), h = source->getHeight();
        cropper->setCrop(w / 10, h / 10, 9 * w / 10, 9 * h / 10);
    }
    cropper->setVisible(true);
    addHelpInformation(cropper->getWindow(), help::CROPPER);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: widget_test <photo.jpg> <cropped.ppm>\n");
        return 2;
    }
    croppedPath = argv[2];
    backgroundBrush = CreateSolidBrush(BACKGROUND);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = backgroundBrush;
    windowClass.lpszClassName = "Zintaro Widget Test";
    RegisterClassA(&windowClass);
    mainWindow = CreateWindowA(windowClass.lpszClassName, CAPTION, WS_POPUP | WS_BORDER, 0, 0, 660, 350, nullptr,
                               nullptr, windowClass.hInstance, nullptr);
    build(argv[1]);
    ShowWindow(mainWindow, SW_SHOW);
    UpdateWindow(mainWindow);
    CreateThread(nullptr, 0, readRequests, nullptr, 0, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    delete cropper;
    delete colorButton;
    delete nextButton;
    delete previousButton;
    return 0;
}
