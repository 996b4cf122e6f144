// The dialog's side of the configuration tool: each control answers the ConfigurationTool's questions, each window
// message becomes one of its calls. What happens is decided there; here it is only shown.
#include "config_tool/ConfigurationDialog.h"

#include "BuildSettings.h"
#include "config_tool/BitmapButton.h"
#include "config_tool/DisplayScale.h"
#include "config_tool/HelpLine.h"
#include "config_tool/HelpTexts.h"
#include "config_tool/ImageCropper.h"
#include "config_tool/SimpleButton.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/Util.h"
#include "config_tool/ConfigurationControls.h"
#include "figure/PictureFrame.h"
#include "library/Library.h"
#include "library/Settings.h"
#include "library/SystemServices.h"
#include "mail/EmailDialog.h"
#include "mail/SendPictureFrame.h"
#include "scene/PictureFrameSelection.h"

#include <commctrl.h>
#include <commdlg.h>

#include <vector>

namespace kw::wv {

namespace {

const int FileBufferSize = 4096;
// Every picture kind the decoders read, all of them first; a JPEG file goes by any of the names cameras and
// browsers give it.
const char PictureFilter[] = "All pictures\0*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.bmp;*.dib;*.gif;*.tif;*.tiff\0"
                             "JPEG (*.jpg;*.jpeg;*.jpe;*.jfif)\0*.jpg;*.jpeg;*.jpe;*.jfif\0"
                             "PNG (*.png)\0*.png\0"
                             "BMP (*.bmp;*.dib)\0*.bmp;*.dib\0"
                             "GIF (*.gif)\0*.gif\0"
                             "TIFF (*.tif;*.tiff)\0*.tif;*.tiff\0";
// The run-time controls' pixel positions were laid out for the template font's base units of 6 × 13 pixels.
const int DesignBaseX = 6;
const int DesignBaseY = 13;
// Sizes at the design DPI. They grow with the DPI through scaledForDpi, while positions follow the
// dialog's font through scaled.
const int ColorButtonWidth = 30;
const int ColorButtonHeight = 12;
// The cropper shows the texture at 1:1 at 100 %, one texture pixel to a pixel of the box.
const int CropperSize = TextureSide;
// Row 0 goes to the two arrows named Left, row 1 to the two named Right. The four numbers of a row
// are handed to BitmapButton in this order, after artworkBitmapId has turned each into the id for
// the DPI.
const int ArrowImages[2][4] = {{147, 148, 149, 146}, {157, 158, 159, 156}};

// A point in design pixels until scaled has turned it into the dialog's own pixels.
struct Position {
    int x;
    int y;
};
const Position CropperPosition = {395, 59};
// The four arrows in the order they are made: which way each points, and where.
const struct {
    int images;
    Position at;
} ArrowPlaces[4] = {{0, {15, 171}}, {1, {311, 171}}, {0, {361, 171}}, {1, {655, 171}}};
// Two rows of three. The place in this table is also the button's place in _colorButtons and the
// number chooseColor gets.
const Position ColorButtonPositions[6] = {{102, 367}, {182, 367}, {264, 367}, {102, 394}, {182, 394}, {264, 394}};

// A design position in the dialog's actual font, so that the built controls stay beside the template's.
Position scaled(HWND dialog, Position p) {
    // 4 × 8 dialog units are one base unit across and one down, so the mapped corner is the font's
    // base size in pixels. With base units of 8 × 16, the cropper's {395, 59} becomes {527, 73},
    // as MulDiv rounds to the nearest.
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    return {MulDiv(p.x, units.right, DesignBaseX), MulDiv(p.y, units.bottom, DesignBaseY)};
}

// Finds the clicked button's place in the list, which is the index the tool knows the colour by.
// The list is held by reference because it is still empty when create makes the editor;
// buildArrowsAndColorButtons fills it afterwards. A copy would stay empty and no click would be
// found.
class ColorEditor : public ButtonListener {
public:
    ColorEditor(ConfigurationTool& tool, const Dar<SimpleButton*>& buttons) : _tool(tool), _buttons(buttons) {}
    void action(Button* button) override {
        for (int i = 0; i < _buttons.getCount(); ++i) {
            if (_buttons[i] == button) {
                _tool.chooseColor(i);
                return;
            }
        }
        Util::printf("ColorEditor::action()  couldn't find button 0x%08x\n",
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(button)));
    }

private:
    ConfigurationTool& _tool;
    const Dar<SimpleButton*>& _buttons;
};

// Steps through the pictures: -1 back, 1 forward. The arrow is recognised by its name alone, so
// the names here must equal those that buildArrowsAndColorButtons passes to makeArrow; another
// name does nothing.
class PictureButtons : public ButtonListener {
public:
    explicit PictureButtons(ConfigurationTool& tool) : _tool(tool) {}
    void action(Button* button) override {
        const String name = button->getName();
        if (name == "pictureLeft") _tool.movePicture(-1);
        else if (name == "pictureRight") _tool.movePicture(1);
    }

private:
    ConfigurationTool& _tool;
};

// The counterpart of PictureButtons for the picture frame arrows, with the same dependence on the
// names given to makeArrow.
class PictureFrameButtons : public ButtonListener {
public:
    explicit PictureFrameButtons(ConfigurationTool& tool) : _tool(tool) {}
    void action(Button* button) override {
        const String name = button->getName();
        if (name == "pictureFrameLeft") _tool.movePictureFrame(-1);
        else if (name == "pictureFrameRight") _tool.movePictureFrame(1);
    }

private:
    ConfigurationTool& _tool;
};

// Hands each cropped image to the tool, together with whether the cropper is editable at the
// moment of the call.
class TextureBuilder : public ImageCropperListener {
public:
    explicit TextureBuilder(ConfigurationTool& tool) : _tool(tool) {}
    void imageCropped(ImageCropper* cropper, Image* image) override { _tool.imageCropped(cropper->isEditable(), image); }

private:
    ConfigurationTool& _tool;
};

// WM_DPICHANGED, which headers for older systems lack.
const UINT DpiChangedMessage = 0x02E0;

// The DPI the window is shown at: its own where the system tells it (per monitor), else the system's.
int windowDpi(HWND window) {
    using DpiOfWindow = UINT(WINAPI*)(HWND);
    // Looked up at run time, because older systems have no such function in user32.dll and a
    // direct import would keep the program from starting there. The step through void* lets the
    // cast between unlike function types pass without a compiler warning.
    auto dpiOf = reinterpret_cast<DpiOfWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (dpiOf != nullptr && window != nullptr) {
        const UINT dpi = dpiOf(window);
        // 0 is the answer for an invalid window; the screen's value below is used then.
        if (dpi > 0) return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // Callers divide and multiply by this value, so it must not be 0.
    return dpi > 0 ? dpi : DesignDpi;
}

// The system's DPI, before there is a window to ask.
int systemDpi() { return windowDpi(nullptr); }

// The words of a string or ordinal of a dialog template, from p: 0xFFFF and the ordinal, or text up to a 0.
size_t templateStringLength(const WORD* p, const WORD* end) {
    // An ordinal has no closing 0: the marker and the number are its 2 words.
    if (p < end && *p == 0xFFFF) return 2;
    size_t n = 0;
    while (p + n < end && p[n] != 0) ++n;
    // The closing 0 counts: an empty string is 1 word, "OK" is 3. At end or past it nothing is
    // read and the answer is 1, so on a template cut short the caller's pointer moves past end,
    // where its own checks notice it.
    return n + 1;
}

// The dialog template (DIALOGEX) with its font's face replaced, or empty when the resource is not one.
std::vector<WORD> templateWithFace(HINSTANCE instance, int id, const char* face) {
    // RT_DIALOG is a number in pointer form, so the cast changes nothing even where it is declared
    // as a wide string.
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const WORD* start = loaded ? static_cast<const WORD*>(LockResource(loaded)) : nullptr;
    // The size comes in bytes, while all steps below count in 16-bit words.
    const size_t words = found ? SizeofResource(instance, found) / sizeof(WORD) : 0;
    // Version 1 and the 0xFFFF signature, then help id, extended style and style (6 words), the item count and
    // the frame (5 words): 13 words before the menu.
    if (start == nullptr || words < 13 || start[0] != 1 || start[1] != 0xFFFF) return {};
    const WORD* end = start + words;
    const WORD* p = start + 13;
    for (int i = 0; i < 3; ++i) p += templateStringLength(p, end); // menu, class, title
    p += 3;                                                        // point size, weight, italic and charset
    // A template that ends too early gives the empty answer, on which create falls back to the
    // resource as it stands.
    if (p >= end) return {};
    // p stands on the old face name here. The items follow it and are copied later as one block.
    const WORD* items = p + templateStringLength(p, end);
    if ((items - start) % 2) ++items; // the items start on a DWORD
    if (items > end) return {};
    // Everything before the face name is kept, the point size included, so only the face differs
    // from the resource.
    std::vector<WORD> result(start, p);
    // One char becomes one UTF-16 word, which holds for plain ASCII names such as the one create
    // passes.
    for (const char* c = face; *c != '\0'; ++c) result.push_back(static_cast<WORD>(*c));
    result.push_back(0);
    // The new name may differ in length from the old one, so the padding is worked out again. If
    // 20 words come before it, "MS Shell Dlg" and its 0 bring the total to 33; one more 0 puts the
    // items at word 34, on a DWORD.
    if (result.size() % 2) result.push_back(0);
    result.insert(result.end(), items, end);
    return result;
}

// Makes one arrow and ties it to its listener and help text. Button creates its window without
// WS_VISIBLE, so setting the position before setVisible keeps the arrow from showing in the
// dialog's corner first. An arrow that is not shown is made all the same, so that the view can
// show it later. The caller owns the button; the listener is only registered with it and has to
// outlast its clicks.
std::unique_ptr<BitmapButton> makeArrow(HWND dialog, int dpi, int images, Position at, const char* name, bool shown,
                                        ButtonListener* listener, const char* help) {
    const int* ids = ArrowImages[images];
    std::unique_ptr<BitmapButton> button(new BitmapButton(dialog, artworkBitmapId(ids[0], dpi), artworkBitmapId(ids[1], dpi),
                                                          artworkBitmapId(ids[2], dpi), artworkBitmapId(ids[3], dpi)));
    const Position p = scaled(dialog, at);
    button->setPosition(p.x, p.y);
    button->setName(String(name));
    button->setVisible(shown);
    button->addListener(listener);
    addHelpInformation(button->getWindow(), String(help));
    return button;
}

} // namespace

// Looks its controls up through the dialog at each call and keeps nothing but the reference. That
// is why create can make it before there is a window. As a nested class it reaches the dialog's
// private members.
class ConfigurationDialog::DialogView : public ConfigurationView {
public:
    explicit DialogView(ConfigurationDialog& dialog) : _d(dialog) {}
    void setItemText(int item, const String& text) override { SetDlgItemTextA(_d._window, item, text.getText()); }
    void enableItem(int item, bool enabled) override { EnableWindow(_d.item(item), enabled); }
    void showItem(int item, bool shown) override { ShowWindow(_d.item(item), shown ? SW_SHOW : SW_HIDE); }
    bool readFieldLine(int item, String& text) override {
        HWND field = _d.item(item);
        // A missing control answers false and leaves text alone.
        return field && EditControl(field).getLine(0, text);
    }
    int getTrackbarPosition(int item) override {
        // 0 is the answer if the trackbar gives none.
        int position = 0;
        Trackbar(_d.item(item)).getPosition(position);
        return position;
    }
    void setTrackbarPosition(int item, int position) override { Trackbar(_d.item(item)).setPosition(position); }
    void selectFrameClass(const String& className) override {
        // Cleared first, so that a class missing from the list leaves the box empty rather than on
        // the former class. Neither call sends CBN_SELCHANGE, so a selection made by the tool does
        // not come back through onCommand as a change of class.
        _d._frameCombo.setSelection(-1);
        _d._frameCombo.selectText(className);
    }
    void clearFrameClass() override { _d._frameCombo.setSelection(-1); }

    void showFrameArrows(bool shown) override {
        // dialogProc lets the tool refresh during WM_INITDIALOG, when the arrows are not made yet;
        // without this test a call at that time would go through a null pointer. The first
        // visibility is set by buildArrowsAndColorButtons.
        if (_d._previousFrameButton && _d._nextFrameButton) {
            _d._previousFrameButton->setVisible(shown);
            _d._nextFrameButton->setVisible(shown);
        }
    }
    void showPictureArrows(bool shown) override {
        if (_d._previousPictureButton && _d._nextPictureButton) {
            _d._previousPictureButton->setVisible(shown);
            _d._nextPictureButton->setVisible(shown);
        }
    }
    // 0 until buildArrowsAndColorButtons has run. The indexes given to the colour button calls
    // must be below this count.
    int getColorButtonCount() const override { return _d._colorButtons.getCount(); }
    void showColorButton(int index, bool shown) override { _d._colorButtons[index]->setVisible(shown); }
    void setColorButton(int index, const String& material, const Color& color) override {
        SimpleButton* button = _d._colorButtons[index];
        // The button's name doubles as the store for the material, which getColorButtonName hands
        // back.
        button->setName(material);
        button->setColor(color);
    }
    Color getColorButtonColor(int index) const override { return _d._colorButtons[index]->getColor(); }
    String getColorButtonName(int index) const override { return _d._colorButtons[index]->getName(); }

    bool askYesNo(const String& text, const String& caption) override {
        // A box that cannot be shown answers 0, which counts as no.
        return MessageBoxA(_d._window, text.getText(), caption.getText(), MB_ICONQUESTION | MB_YESNO) == IDYES;
    }
    void showInformation(const String& text, const String& caption) override {
        MessageBoxA(_d._window, text.getText(), caption.getText(), MB_ICONINFORMATION);
    }
    void showError(const String& text, const String& caption) override {
        MessageBoxA(_d._window, text.getText(), caption.getText(), MB_ICONERROR);
    }
    SaveAnswer askAfterFailedSave(const String& text, const String& caption) override {
        // Try Again is the preselected button. Cancel, Escape and a box that cannot be shown (0)
        // all end in the default case, so leaving unsaved takes an explicit Continue.
        switch (MessageBoxA(_d._window, text.getText(), caption.getText(),
                            MB_CANCELTRYCONTINUE | MB_DEFBUTTON2 | MB_ICONWARNING)) {
        case IDTRYAGAIN:
            return SaveAnswer::TryAgain;
        case IDCONTINUE:
            return SaveAnswer::LeaveUnsaved;
        default:
            return SaveAnswer::BackToTool;
        }
    }
    bool choosePictureFile(const String& initialDirectory, String& path) override {
        // Must start with a 0: the dialog takes what it finds here as the file name to offer.
        std::vector<char> file(FileBufferSize, '\0');
        std::vector<char> title(FileBufferSize, '\0');
        OPENFILENAMEA dialog = {};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = _d._window;
        dialog.lpstrFilter = PictureFilter;
        dialog.lpstrFile = file.data();
        // One less than the buffer holds, so the last byte stays 0.
        dialog.nMaxFile = FileBufferSize - 1;
        dialog.lpstrFileTitle = title.data();
        dialog.nMaxFileTitle = FileBufferSize - 1;
        // With null instead of an empty text, the system picks the starting directory itself.
        dialog.lpstrInitialDir = initialDirectory.getLength() > 0 ? initialDirectory.getText() : nullptr;
        dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        const bool chosen = GetOpenFileNameA(&dialog) != 0;
        // On cancel or an error path keeps its former value.
        if (chosen) {
            path = String(file.data());
        }
        return chosen;
    }
    bool chooseColor(int button, Color& color, uint32_t customColors[16]) override {
        static_assert(sizeof(COLORREF) == sizeof(uint32_t), "the custom colours are kept as COLORREFs");
        CHOOSECOLORA chooser = {};
        chooser.lStructSize = sizeof chooser;
        // Owned by the window the button lives in: a child window cannot own a pop-up, and the system would take
        // its top-level window anyway.
        chooser.hwndOwner = GetAncestor(_d._colorButtons[button]->getWindow(), GA_ROOT);
        // CC_RGBINIT makes the chooser start on the colour given here; the same field brings the
        // choice back.
        chooser.rgbResult = RGB(color.r, color.g, color.b);
        // Goes both ways: the chooser fills its 16 custom boxes from the array and writes the
        // user's changes into it, so the caller must keep the array for the next call.
        chooser.lpCustColors = reinterpret_cast<COLORREF*>(customColors);
        chooser.Flags = CC_RGBINIT | CC_FULLOPEN;
        if (!ChooseColorA(&chooser)) {
            return false;
        }
        // A COLORREF has red in its lowest byte and carries no alpha, so the parts are taken out
        // one by one and the colour is made opaque. 0x000080FF gives red 255, green 128, blue 0.
        color = Color{GetRValue(chooser.rgbResult), GetGValue(chooser.rgbResult), GetBValue(chooser.rgbResult), 255};
        return true;
    }
    // The class of the current picture frame, which goes with it.
    const PictureFrameDescription* currentClass() const {
        // Starts as null for a lookup that finds nothing. The library must have a current
        // instance, as its class name is the key.
        PictureFrameDescription* frameClass = nullptr;
        _d._library.classes.get(&_d._library.currentInstance->getClassName(), frameClass);
        return frameClass;
    }
    bool runEmailDialog() override {
        // Qualified because the member of the same name hides the free function. The request lives
        // in the dialog object, so that mailPictureFrame works on the same one.
        return kw::wv::runEmailDialog(_d._instance, _d._window, _d._system, _d._mailRequest);
    }
    MailOutcome mailPictureFrame(String& errorMessage) override {
        return kw::wv::mailPictureFrame(_d._window, _d._system, _d._library.workingDirectory,
                                        *_d._library.currentInstance, currentClass(), _d._mailRequest,
                                        errorMessage);
    }
    bool choosePictureFrameFile(const String& fileName, String& path) override {
        std::vector<char> file(FileBufferSize, '\0');
        // The suggested name is what the save dialog opens with.
        fileName.copyTo(file.data(), FileBufferSize - 1);
        OPENFILENAMEA dialog = {};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = _d._window;
        dialog.lpstrFilter = "Zintaro picture frame (*.pfa)\0*.pfa\0";
        // Added to a name typed without an extension: "garden" comes back as "garden.pfa".
        dialog.lpstrDefExt = "pfa";
        dialog.lpstrFile = file.data();
        dialog.nMaxFile = FileBufferSize - 1;
        dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
        const bool chosen = GetSaveFileNameA(&dialog) != 0;
        if (chosen) {
            path = String(file.data());
        }
        return chosen;
    }
    bool savePictureFrame(const String& path, String& errorMessage) override {
        return kw::wv::savePictureFrame(_d._library.workingDirectory, *_d._library.currentInstance,
                                        currentClass(), path, errorMessage);
    }

    // The setting's name must be the same here and in writePictureDirectory, or the stored
    // directory would not be found again.
    bool readPictureDirectory(String& directory) override {
        return readSettingText(_d._system, String("pictureDirectory"), directory);
    }
    void writePictureDirectory(const String& directory) override {
        writeSettingText(_d._system, String("pictureDirectory"), directory);
    }

private:
    ConfigurationDialog& _d;
};

// Passes each call straight to the ImageCropper, so that the tool needs to know only the
// PictureCropper interface. The cropper belongs to the dialog; this class holds a plain pointer
// and deletes nothing.
class ConfigurationDialog::CropperControl : public PictureCropper {
public:
    explicit CropperControl(ImageCropper* cropper) : _cropper(cropper) {}
    bool load(const String& path, String& failure) override { return _cropper->load(path, failure); }
    bool show(const String& path, CropPicture& picture, String& failure) override {
        return _cropper->show(path, picture, failure);
    }
    void clear(const Color& color) override { _cropper->clear(color); }
    void resetCrop() override { _cropper->resetCrop(); }
    void setCrop(int x1, int y1, int x2, int y2) override { _cropper->setCrop(x1, y1, x2, y2); }
    void getCrop(int& x1, int& y1, int& x2, int& y2) const override { _cropper->getCrop(x1, y1, x2, y2); }
    bool isChanged() const override { return _cropper->isChanged(); }
    void setChanged(bool changed) override { _cropper->setChanged(changed); }
    bool isEditable() const override { return _cropper->isEditable(); }
    void setEditable(bool editable) override { _cropper->setEditable(editable); }
    void flush() override { _cropper->flush(); }

private:
    ImageCropper* _cropper;
};

// The live preview: the stage of the picture frame window inside the dialog.
class ConfigurationDialog::PreviewControl : public PicturePreview {
public:
    explicit PreviewControl(PictureFrameStage& stage) : _stage(stage) {}
    void resetScene() override { _stage.resetScene(); }
    void addPictureFrame(PictureFrameDescription* description) override { _stage.addPictureFrame(description); }
    void setMaterialImage(PictureFrameDescription* description, const String& material, const String& texture,
                          Image* image) override {
        // The figure may be absent; the call then does nothing with the image.
        if (PictureFrame* figure = description->getPictureFrame()) figure->setMaterialImage(material, texture, image);
    }

private:
    PictureFrameStage& _stage;
};

// Makes no window yet. create has to follow, and after it attachPreview, which uses the tool and
// the cropper that create makes.
ConfigurationDialog::ConfigurationDialog(Library& library, SystemServices& system, HINSTANCE instance,
                                         std::function<void(int)> selectPictureFrame)
    : _library(library), _system(system), _instance(instance), _selectPictureFrame(std::move(selectPictureFrame)) {}

ConfigurationDialog::~ConfigurationDialog() {
    // The run-time controls take their windows with them before the dialog goes.
    for (int i = 0; i < _colorButtons.getCount(); ++i) delete _colorButtons[i];
    // The list must not keep deleted pointers: the view and the colour editor both reach the
    // buttons through it.
    _colorButtons.setCount(0);
    _previousFrameButton.reset();
    _nextFrameButton.reset();
    _previousPictureButton.reset();
    _nextPictureButton.reset();
    _cropper.reset();
    if (_window) {
        // DestroyWindow sends further messages to dialogProc. With the user data cleared it finds
        // no object and leaves them to the system, instead of working on members that are already
        // gone.
        SetWindowLongPtrA(_window, DWLP_USER, 0);
        DestroyWindow(_window);
    }
}

// Fills the chooser with one item for each class in the library. The item's data points to the
// description itself, which stays the library's.
void ConfigurationDialog::addClassesToChooser() {
    for (auto it = _library.classes.getIterator(); it.getKey(); it.next()) {
        PictureFrameDescription* model = nullptr;
        it.getValue(model);
        _frameCombo.addItem(model->getClassName(), model);
    }
    // This sends no CBN_SELCHANGE, so the first class is only displayed and not applied to the
    // current picture frame.
    _frameCombo.setSelection(0);
}

// Lays out again, for the present _dpi, what the code and not the template has made. All four
// arrows and the cropper must exist. The array has to keep the order of ArrowPlaces: picture frame
// back and forward, then picture back and forward.
void ConfigurationDialog::placeRunTimeControls() {
    BitmapButton* arrows[4] = {_previousFrameButton.get(), _nextFrameButton.get(), _previousPictureButton.get(),
                               _nextPictureButton.get()};
    for (int i = 0; i < 4; ++i) {
        const int* ids = ArrowImages[ArrowPlaces[i].images];
        // The bitmaps are chosen by DPI, so moving the arrows alone would leave them at their
        // former size.
        arrows[i]->setImages(artworkBitmapId(ids[0], _dpi), artworkBitmapId(ids[1], _dpi),
                             artworkBitmapId(ids[2], _dpi), artworkBitmapId(ids[3], _dpi));
        const Position p = scaled(_window, ArrowPlaces[i].at);
        arrows[i]->setPosition(p.x, p.y);
    }
    for (int i = 0; i < _colorButtons.getCount(); ++i) {
        const Position p = scaled(_window, ColorButtonPositions[i]);
        _colorButtons[i]->setPosition(p.x, p.y);
        _colorButtons[i]->setSize(scaledForDpi(ColorButtonWidth, _dpi), scaledForDpi(ColorButtonHeight, _dpi));
    }
    const Position at = scaled(_window, CropperPosition);
    _cropper->rescale(at.x, at.y, scaledForDpi(CropperSize, _dpi), _dpi);
    // Null until attachPreview has run.
    if (_previewWindow != nullptr) {
        SetWindowPos(_previewWindow, nullptr, 0, 0, getPreviewSize(), getPreviewSize(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Takes over the new frame, then the new DPI. The frame is applied even when the DPI turns out to
// be the same; the controls are laid out again only on a real change.
void ConfigurationDialog::onDpiChanged(int dpi, const RECT& suggested) {
    SetWindowPos(_window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (dpi <= 0 || dpi == _dpi) return;
    // Set before placeRunTimeControls, which reads the sizes and bitmaps for _dpi.
    _dpi = dpi;
    Util::printf("ConfigurationDialog::onDpiChanged()  %d DPI, bitmaps at %d %%\n", _dpi, artworkScaling(_dpi));
    placeRunTimeControls();
    // With the background erased, no remains of the controls stay at their old places.
    InvalidateRect(_window, nullptr, TRUE);
}

// Needs the three listeners, whose plain pointers it hands to the buttons; create makes them just
// before. Arrows are shown only where there is something to step to: with a single picture frame
// its two arrows are made but stay hidden.
void ConfigurationDialog::buildArrowsAndColorButtons() {
    const bool frames = _library.instanceList.getCount() > 1;
    const bool pictures = _library.textureList.getCount() > 1;
    ButtonListener* frameButtons = _pictureFrameButtons.get();
    ButtonListener* pictureButtons = _pictureButtons.get();
    _previousFrameButton = makeArrow(_window, _dpi, ArrowPlaces[0].images, ArrowPlaces[0].at, "pictureFrameLeft",
                                     frames, frameButtons, help::PREVIOUS_PICTURE_FRAME);
    _nextFrameButton = makeArrow(_window, _dpi, ArrowPlaces[1].images, ArrowPlaces[1].at, "pictureFrameRight", frames,
                                 frameButtons, help::NEXT_PICTURE_FRAME);
    _previousPictureButton = makeArrow(_window, _dpi, ArrowPlaces[2].images, ArrowPlaces[2].at, "pictureLeft",
                                       pictures, pictureButtons, help::PREVIOUS_PICTURE);
    _nextPictureButton = makeArrow(_window, _dpi, ArrowPlaces[3].images, ArrowPlaces[3].at, "pictureRight", pictures,
                                   pictureButtons, help::NEXT_PICTURE);
    for (int i = 0; i < 6; ++i) {
        // Owned by _colorButtons; the destructor deletes it.
        SimpleButton* button = new SimpleButton(_window);
        const Position p = scaled(_window, ColorButtonPositions[i]);
        button->setPosition(p.x, p.y);
        button->setSize(scaledForDpi(ColorButtonWidth, _dpi), scaledForDpi(ColorButtonHeight, _dpi));
        button->setVisible(true);
        button->addListener(_colorEditor.get());
        // Appending in the order of ColorButtonPositions makes the index in the list the button's
        // number everywhere else.
        _colorButtons.append(button);
        addHelpInformation(button->getWindow(), String(help::COLOR_BUTTON));
    }
}

// Called from attachPreview, since the preview's window is known only then. The preview and its
// host get the same text, so it makes no difference which of the two windows is asked about.
void ConfigurationDialog::registerHelpTexts(HWND previewWindow) {
    const struct {
        HWND window;
        const char* text;
    } texts[] = {{_window, help::DIALOG},
                 {previewWindow, help::PREVIEW},
                 {item(IDC_PREVIEW_HOST), help::PREVIEW},
                 {item(IDC_NEW_PICTURE_FRAME), help::NEW_PICTURE_FRAME},
                 {item(IDC_DELETE_PICTURE_FRAME), help::DELETE_PICTURE_FRAME},
                 {item(IDC_FRAME_CLASS), help::FRAME_CLASS},
                 {item(IDC_FRAME_DESCRIPTION), help::FRAME_DESCRIPTION},
                 {item(IDC_FREQUENCY), help::FREQUENCY},
                 {item(IDC_PLAY_TIME), help::PLAY_TIME},
                 {item(IDC_EMAIL), help::EMAIL},
                 {item(IDC_NEW_PICTURE), help::NEW_PICTURE},
                 {item(IDC_DELETE_PICTURE), help::DELETE_PICTURE},
                 {item(IDC_RESET_PICTURE), help::RESET_PICTURE},
                 {item(IDC_PICTURE_DESCRIPTION), help::PICTURE_DESCRIPTION},
                 {item(IDC_HOME_PAGE), help::HOME_PAGE},
                 {item(IDC_DONE), help::DONE},
                 {_cropper->getWindow(), help::CROPPER}};
    for (const auto& entry : texts) {
        addHelpInformation(entry.window, String(entry.text));
    }
}

// Turns a control's notification into a call of the tool and then refreshes the command controls.
// TRUE tells the system that the command was dealt with. Only the class chooser looks at the code;
// the other controls act on whichever notification they send.
BOOL ConfigurationDialog::onCommand(int id, int code) {
    ConfigurationTool& tool = *_tool;
    switch (id) {
    case IDC_FRAME_CLASS:
        // The chooser also reports being opened, closed or focused; only a new selection may
        // change the class.
        if (code == CBN_SELCHANGE) {
            String className;
            // Without a selected item there is no name, and the class stays as it is.
            if (_frameCombo.getSelectedText(className)) tool.changeClass(className);
        }
        break;
    case IDC_DONE:
        tool.done();
        _left = true;
        break;
    case IDC_EMAIL: tool.email(); break;
    case IDC_NEW_PICTURE_FRAME: tool.newPictureFrame(); break;
    case IDC_DELETE_PICTURE_FRAME: tool.deletePictureFrame(); break;
    case IDC_NEW_PICTURE: tool.newPicture(); break;
    case IDC_DELETE_PICTURE: tool.deletePicture(); break;
    case IDC_RESET_PICTURE: tool.resetPicture(); break;
    case IDC_HOME_PAGE:
        // Unlike "Done", leaving through the link keeps the crop as it was last stored.
        _exitAddress = homeAddress(_system);
        _left = true;
        break;
    default:
        // The edit fields' notifications, and the OK and Cancel that Enter and Escape would send.
        return FALSE;
    }
    // Reached by each handled command, as it may have changed what the user can do next.
    tool.refreshCommandControls();
    return TRUE;
}

// The object arrives as lParam of WM_INITDIALOG, where create put it, and is kept in the window's
// DWLP_USER slot for the messages that follow. FALSE leaves a message to the system's default
// handling.
INT_PTR CALLBACK ConfigurationDialog::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<ConfigurationDialog*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        // create stores the handle only after the window has been made, which is too late for the
        // refresh in the next line: the view finds its controls through _window.
        self->_window = window;
        self->_tool->refreshCommandControls();
        // TRUE lets the system give the keyboard focus to the first control.
        return TRUE;
    }
    auto* self = reinterpret_cast<ConfigurationDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    // Some messages, WM_SETFONT among them, come before WM_INITDIALOG, and others after the
    // destructor has cleared the slot.
    if (!self) return FALSE;
    switch (message) {
    case WM_CLOSE:
        // Closing the window takes the same path as "Done", so the tool's done runs and _left is
        // set. The window itself is destroyed only by the destructor.
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_DONE, BN_CLICKED), 0);
        return TRUE;
    case WM_COMMAND:
        return self->onCommand(LOWORD(wParam), HIWORD(wParam));
    case DpiChangedMessage: {
        // Before the cropper is made there is nothing to lay out, and create reads the DPI itself
        // once it has the window.
        if (!self->_cropper) return TRUE;
        // Without a suggested frame (a message sent by hand), the frame keeps its corner and grows with the DPI.
        RECT frame = {};
        if (lParam != 0) {
            frame = *reinterpret_cast<const RECT*>(lParam);
        } else {
            // _dpi still holds the old value here, which makes the quotient right: from 96 to 144
            // DPI a frame 800 wide becomes 1200 wide.
            GetWindowRect(window, &frame);
            frame.right = frame.left + MulDiv(frame.right - frame.left, HIWORD(wParam), self->_dpi);
            frame.bottom = frame.top + MulDiv(frame.bottom - frame.top, HIWORD(wParam), self->_dpi);
        }
        self->onDpiChanged(HIWORD(wParam), frame);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Builds everything but the preview, each part after those it needs. The view and the tool come
// before the window, because WM_INITDIALOG already calls the tool. The cropper and the listeners
// come before the arrows and colour buttons, which are connected as they are made.
void ConfigurationDialog::create() {
    // Registers the trackbar class, without which a dialog template containing trackbars cannot be
    // created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    _view.reset(new DialogView(*this));
    _tool.reset(new ConfigurationTool(_library, _system, *_view, _selectPictureFrame));

    // The template's face has bitmaps at a few sizes only: on a scaled display the dialog would stop growing with
    // the scaling (at 150 % on this kind of machine). There it is made with the shell's dialog face, which scales;
    // at 96 DPI it stays exactly as it is.
    std::vector<WORD> scaledTemplate;
    if (systemDpi() > DesignDpi) scaledTemplate = templateWithFace(_instance, IDD_CONFIGURATION, "MS Shell Dlg");
    HWND dialog =
        scaledTemplate.empty()
            ? CreateDialogParamA(_instance, MAKEINTRESOURCEA(IDD_CONFIGURATION), nullptr, dialogProc,
                                 reinterpret_cast<LPARAM>(this))
            : CreateDialogIndirectParamA(_instance, reinterpret_cast<LPCDLGTEMPLATEA>(scaledTemplate.data()), nullptr,
                                         dialogProc, reinterpret_cast<LPARAM>(this));
    if (!dialog) {
        Util::printf("Couldn't create the configuration dialog (error %lu)\n", GetLastError());
    }
    _window = dialog;
    // The window's own DPI, which on a system with several monitors can differ from the system
    // value that decided on the template.
    _dpi = windowDpi(dialog);
    Util::printf("ConfigurationDialog::create()  %d DPI, bitmaps at %d %%\n", _dpi, artworkScaling(_dpi));
    // The template's controls appear at once; those made below join a dialog that is already
    // visible.
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
    setHelpDialog(dialog);

    _frameCombo = ComboBox(item(IDC_FRAME_CLASS));
    addClassesToChooser();
    _frameComment = EditControl(item(IDC_FRAME_DESCRIPTION));
    // Both descriptions get the tool's own limit, so the fields accept no longer typing than the
    // tool counts on.
    _frameComment.setLimit(ConfigurationTool::DESCRIPTION_LIMIT);
    _pictureComment = EditControl(item(IDC_PICTURE_DESCRIPTION));
    _pictureComment.setLimit(ConfigurationTool::DESCRIPTION_LIMIT);
    _frequencyTrackbar = Trackbar(item(IDC_FREQUENCY));
    _playTimeTrackbar = Trackbar(item(IDC_PLAY_TIME));

    const Position at = scaled(dialog, CropperPosition);
    const int cropperSize = scaledForDpi(CropperSize, _dpi);
    _cropper.reset(new ImageCropper(dialog, at.x, at.y, cropperSize, cropperSize, _dpi));
    _cropper->setVisible(true);
    // The cropper and the tool share one decoder, a member of this dialog that is passed by
    // address.
    _cropper->setPictureDecoder(&_pictureDecoder);
    _tool->setPictureDecoder(&_pictureDecoder);
    _textureBuilder.reset(new TextureBuilder(*_tool));
    // Connected before the tool gets the cropper, so that the textures of pictures the tool loads
    // from then on find their way back to it.
    _cropper->addListener(_textureBuilder.get());
    _cropperControl.reset(new CropperControl(_cropper.get()));
    _tool->setCropper(_cropperControl.get());

    _colorEditor.reset(new ColorEditor(*_tool, _colorButtons));
    _pictureButtons.reset(new PictureButtons(*_tool));
    _pictureFrameButtons.reset(new PictureFrameButtons(*_tool));
    buildArrowsAndColorButtons();

    String caption;
    caption.format("%s (%s)", "Zintaro", ZT_WEB_ADDRESS);
    SetWindowTextA(dialog, caption.getText());
}

HWND ConfigurationDialog::getPreviewHost() const { return item(IDC_PREVIEW_HOST); }

// Depends on the present _dpi, so the result must be asked for again after a DPI change.
int ConfigurationDialog::getPreviewSize() const { return scaledForDpi(PreviewSize, _dpi); }

// The last step of setting up, to be called after create. The tool gets the preview before the
// first picture and the current picture frame are selected, so that these selections can already
// reach it; the controls are updated once both are made.
void ConfigurationDialog::attachPreview(PictureFrameStage& stage, HWND previewWindow) {
    _previewWindow = previewWindow;
    _previewControl.reset(new PreviewControl(stage));
    _tool->setPreview(_previewControl.get());
    _tool->selectPicture(0);
    _selectPictureFrame(_library.currentIndex);
    _tool->updateControls();
    registerHelpTexts(previewWindow);
}

// Goes through dialogProc like a click on the button, so the command controls are refreshed
// afterwards as well. SendMessageA returns only when the command has been carried out.
void ConfigurationDialog::startEmail() { SendMessageA(_window, WM_COMMAND, MAKEWPARAM(IDC_EMAIL, BN_CLICKED), 0); }

} // namespace kw::wv
