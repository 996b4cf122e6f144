// The dialog's side of the configuration tool: each control answers the ConfigurationTool's questions, each window
// message becomes one of its calls. What happens is decided there; here it is only shown.
#include "config_tool/ConfigurationDialog.h"

#include "BuildSettings.h"
#include "app/AppState.h"
#include "app/CurrentPictureFrame.h"
#include "app/Registry.h"
#include "app/SendMail.h"
#include "config_tool/BitmapButton.h"
#include "config_tool/HelpLine.h"
#include "config_tool/HelpTexts.h"
#include "config_tool/ImageCropper.h"
#include "config_tool/SimpleButton.h"
#include "description/PictureFrameDescription.h"
#include "foundation/Util.h"
#include "mail/EmailDialog.h"
#include "render/PictureFrameSelection.h"
#include "render/PictureFrameWindow.h"
#include "resources/ConfigurationDialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <vector>

namespace kw::wv {

namespace {

const char* const ProductKey = "Software\\Orbenta\\Zintaro";
const int FileBufferSize = 4096;
// The run-time controls' pixel positions were laid out for the template font's base units of 6 × 13 pixels.
const int DesignBaseX = 6;
const int DesignBaseY = 13;
const int ColorButtonWidth = 30;
const int ColorButtonHeight = 12;
const int CropperSize = 256;
const int PreviewSize = 257;
const int ArrowImages[2][4] = {{147, 148, 149, 146}, {157, 158, 159, 156}};

struct Position {
    int x;
    int y;
};
const Position CropperPosition = {395, 59};
const Position ColorButtonPositions[6] = {{102, 367}, {182, 367}, {264, 367}, {102, 394}, {182, 394}, {264, 394}};

HWND dialogWindow() { return AppState::get().dialogWindow; }
HWND dialogItem(int item) { return GetDlgItem(dialogWindow(), item); }
ConfigurationTool& tool() { return *ConfigurationDialog::get().tool; }

// A design position in the dialog's actual font, so that the built controls stay beside the template's.
Position scaled(Position p) {
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dialogWindow(), &units);
    return {MulDiv(p.x, units.right, DesignBaseX), MulDiv(p.y, units.bottom, DesignBaseY)};
}

class DialogView : public ConfigurationView {
public:
    void setItemText(int item, const String& text) override { SetDlgItemTextA(dialogWindow(), item, text.getText()); }
    void enableItem(int item, bool enabled) override { EnableWindow(dialogItem(item), enabled); }
    void showItem(int item, bool shown) override { ShowWindow(dialogItem(item), shown ? SW_SHOW : SW_HIDE); }
    bool readFieldLine(int item, String& text) override {
        HWND field = dialogItem(item);
        return field && EditControl(field).getLine(0, text);
    }
    int getTrackbarPosition(int item) override {
        int position = 0;
        Trackbar(dialogItem(item)).getPosition(position);
        return position;
    }
    void setTrackbarPosition(int item, int position) override { Trackbar(dialogItem(item)).setPosition(position); }
    void selectFrameClass(const String& className) override {
        ConfigurationDialog& d = ConfigurationDialog::get();
        d.frameCombo.setSelection(-1);
        d.frameCombo.selectText(className);
    }
    void clearFrameClass() override { ConfigurationDialog::get().frameCombo.setSelection(-1); }

    void showFrameArrows(bool shown) override {
        ConfigurationDialog& d = ConfigurationDialog::get();
        if (d.previousFrameButton && d.nextFrameButton) {
            d.previousFrameButton->setVisible(shown);
            d.nextFrameButton->setVisible(shown);
        }
    }
    void showPictureArrows(bool shown) override {
        ConfigurationDialog& d = ConfigurationDialog::get();
        if (d.previousPictureButton && d.nextPictureButton) {
            d.previousPictureButton->setVisible(shown);
            d.nextPictureButton->setVisible(shown);
        }
    }
    int getColorButtonCount() const override { return ConfigurationDialog::get().colorButtons.getCount(); }
    void showColorButton(int index, bool shown) override {
        ConfigurationDialog::get().colorButtons[index]->setVisible(shown);
    }
    void setColorButton(int index, const String& material, const Color& color) override {
        SimpleButton* button = ConfigurationDialog::get().colorButtons[index];
        button->setName(material);
        button->setColor(color);
    }
    Color getColorButtonColor(int index) const override {
        return ConfigurationDialog::get().colorButtons[index]->getColor();
    }
    String getColorButtonName(int index) const override {
        return ConfigurationDialog::get().colorButtons[index]->getName();
    }

    bool askYesNo(const String& text, const String& caption) override {
        return MessageBoxA(dialogWindow(), text.getText(), caption.getText(), MB_ICONQUESTION | MB_YESNO) == IDYES;
    }
    void showInformation(const String& text, const String& caption) override {
        MessageBoxA(dialogWindow(), text.getText(), caption.getText(), MB_ICONINFORMATION);
    }
    void showError(const String& text, const String& caption) override {
        MessageBoxA(dialogWindow(), text.getText(), caption.getText(), MB_ICONERROR);
    }
    bool chooseJPEGFile(const String& initialDirectory, String& path) override {
        std::vector<char> file(FileBufferSize, '\0');
        std::vector<char> title(FileBufferSize, '\0');
        OPENFILENAMEA dialog = {};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = dialogWindow();
        dialog.lpstrFilter = "JPEG image (*.jpg)\0*.jpg\0";
        dialog.lpstrFile = file.data();
        dialog.nMaxFile = FileBufferSize - 1;
        dialog.lpstrFileTitle = title.data();
        dialog.nMaxFileTitle = FileBufferSize - 1;
        dialog.lpstrInitialDir = initialDirectory.getLength() > 0 ? initialDirectory.getText() : nullptr;
        dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        const bool chosen = GetOpenFileNameA(&dialog) != 0;
        // The dialog may have moved the current directory; the figures read their pictures by relative name.
        SetCurrentDirectoryA(AppState::get().workingDirectory.getText());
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
        chooser.hwndOwner = GetAncestor(ConfigurationDialog::get().colorButtons[button]->getWindow(), GA_ROOT);
        chooser.rgbResult = RGB(color.r, color.g, color.b);
        chooser.lpCustColors = reinterpret_cast<COLORREF*>(customColors);
        chooser.Flags = CC_RGBINIT | CC_FULLOPEN;
        if (!ChooseColorA(&chooser)) {
            return false;
        }
        color = Color{GetRValue(chooser.rgbResult), GetGValue(chooser.rgbResult), GetBValue(chooser.rgbResult), 255};
        return true;
    }
    bool runEmailDialog() override {
        return kw::wv::runEmailDialog(AppState::get().instanceHandle, dialogWindow()) == IDOK;
    }
    bool sendPictureFrame(String& errorMessage) override { return kw::wv::sendPictureFrame(errorMessage); }

    bool readPictureDirectory(String& directory) override {
        return readRegistryString(HKEY_CURRENT_USER, String(ProductKey), String("pictureDirectory"), directory);
    }
    void writePictureDirectory(const String& directory) override {
        writeRegistryString(HKEY_CURRENT_USER, String(ProductKey), String("pictureDirectory"), directory);
    }
};

class CropperControl : public PictureCropper {
public:
    explicit CropperControl(ImageCropper* cropper) : _cropper(cropper) {}
    void load(const String& path) override { _cropper->load(path); }
    void show(const String& path, CropPicture& picture) override { _cropper->show(path, picture); }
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

class PreviewControl : public PicturePreview {
public:
    void resetScene() override {
        if (PictureFrameWindow* window = AppState::get().pictureFrameWindow) window->resetScene();
    }
    void addPictureFrame(PictureFrameDescription* description) override {
        if (PictureFrameWindow* window = AppState::get().pictureFrameWindow) window->addPictureFrame(description);
    }
    void setMaterialTexture(PictureFrameDescription* description, const String& material,
                            const String& texture) override {
        kw::wv::setMaterialTexture(description, material, texture);
    }
    void setMaterialImage(PictureFrameDescription* description, const String& material, const String& texture,
                          Image* image) override {
        kw::wv::setMaterialImage(description, material, texture, image);
    }
};

class ColorEditor : public ButtonListener {
public:
    void action(Button* button) override {
        const Dar<SimpleButton*>& buttons = ConfigurationDialog::get().colorButtons;
        for (int i = 0; i < buttons.getCount(); ++i) {
            if (buttons[i] == button) {
                tool().chooseColor(i);
                return;
            }
        }
        Util::printf("ColorEditor::action()  couldn't find button 0x%08x\n",
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(button)));
    }
};

class PictureButtons : public ButtonListener {
public:
    void action(Button* button) override {
        const String name = button->getName();
        if (name == "pictureLeft") tool().movePicture(-1);
        else if (name == "pictureRight") tool().movePicture(1);
    }
};

class PictureFrameButtons : public ButtonListener {
public:
    void action(Button* button) override {
        const String name = button->getName();
        if (name == "pictureFrameLeft") tool().movePictureFrame(-1);
        else if (name == "pictureFrameRight") tool().movePictureFrame(1);
    }
};

class TextureBuilder : public ImageCropperListener {
public:
    explicit TextureBuilder(ImageCropper* cropper) : _cropper(cropper) {}
    void imageCropped(ImageCropper* cropper, Image* image) override {
        tool().imageCropped(cropper->isEditable(), image);
    }

private:
    ImageCropper* _cropper;
};

DialogView dialogView;
CropperControl* cropperControl = nullptr;
PreviewControl previewControl;

BitmapButton* makeArrow(int images, Position at, const char* name, bool shown, ButtonListener* listener,
                        const char* help) {
    const int* ids = ArrowImages[images];
    BitmapButton* button = new BitmapButton(dialogWindow(), ids[0], ids[1], ids[2], ids[3]);
    const Position p = scaled(at);
    button->setPosition(p.x, p.y);
    button->setName(String(name));
    button->setVisible(shown);
    button->addListener(listener);
    addHelpInformation(button->getWindow(), String(help));
    return button;
}

void addClassesToChooser(ConfigurationDialog& d) {
    for (auto it = AppState::get().classes.getIterator(); it.getKey(); it.next()) {
        PictureFrameDescription* model = nullptr;
        it.getValue(model);
        d.frameCombo.addItem(model->getClassName(), model);
    }
    d.frameCombo.setSelection(0);
}

void buildArrowsAndColorButtons(ConfigurationDialog& d) {
    AppState& app = AppState::get();
    const bool frames = app.instanceList.getCount() > 1;
    const bool pictures = app.textureList.getCount() > 1;
    d.previousFrameButton =
        makeArrow(0, {15, 171}, "pictureFrameLeft", frames, d.pictureFrameButtons, help::PREVIOUS_PICTURE_FRAME);
    d.nextFrameButton =
        makeArrow(1, {311, 171}, "pictureFrameRight", frames, d.pictureFrameButtons, help::NEXT_PICTURE_FRAME);
    d.previousPictureButton =
        makeArrow(0, {361, 171}, "pictureLeft", pictures, d.pictureButtons, help::PREVIOUS_PICTURE);
    d.nextPictureButton = makeArrow(1, {655, 171}, "pictureRight", pictures, d.pictureButtons, help::NEXT_PICTURE);
    for (int i = 0; i < 6; ++i) {
        SimpleButton* button = new SimpleButton(dialogWindow());
        const Position p = scaled(ColorButtonPositions[i]);
        button->setPosition(p.x, p.y);
        button->setSize(ColorButtonWidth, ColorButtonHeight);
        button->setVisible(true);
        button->addListener(d.colorEditor);
        d.colorButtons.append(button);
        d.colorLabels.append(IDC_COLOR_LABEL_FIRST + i);
        addHelpInformation(button->getWindow(), String(help::COLOR_BUTTON));
    }
}

void registerHelpTexts() {
    AppState& app = AppState::get();
    const struct {
        HWND window;
        const char* text;
    } texts[] = {{dialogWindow(), help::DIALOG},
                 {app.pictureFrameWindow->getWindow(), help::PREVIEW},
                 {dialogItem(IDC_PREVIEW_HOST), help::PREVIEW},
                 {dialogItem(IDC_NEW_PICTURE_FRAME), help::NEW_PICTURE_FRAME},
                 {dialogItem(IDC_DELETE_PICTURE_FRAME), help::DELETE_PICTURE_FRAME},
                 {dialogItem(IDC_FRAME_CLASS), help::FRAME_CLASS},
                 {dialogItem(IDC_FRAME_DESCRIPTION), help::FRAME_DESCRIPTION},
                 {dialogItem(IDC_FREQUENCY), help::FREQUENCY},
                 {dialogItem(IDC_PLAY_TIME), help::PLAY_TIME},
                 {dialogItem(IDC_EMAIL), help::EMAIL},
                 {dialogItem(IDC_NEW_PICTURE), help::NEW_PICTURE},
                 {dialogItem(IDC_DELETE_PICTURE), help::DELETE_PICTURE},
                 {dialogItem(IDC_RESET_PICTURE), help::RESET_PICTURE},
                 {dialogItem(IDC_PICTURE_DESCRIPTION), help::PICTURE_DESCRIPTION},
                 {dialogItem(IDC_HOME_PAGE), help::HOME_PAGE},
                 {dialogItem(IDC_DONE), help::DONE},
                 {ConfigurationDialog::get().cropper->getWindow(), help::CROPPER}};
    for (const auto& entry : texts) {
        addHelpInformation(entry.window, String(entry.text));
    }
}

BOOL onCommand(int item, int code) {
    AppState& app = AppState::get();
    ConfigurationDialog& d = ConfigurationDialog::get();
    switch (item) {
    case IDC_FRAME_CLASS:
        if (code == CBN_SELCHANGE) {
            String className;
            if (d.frameCombo.getSelectedText(className)) tool().changeClass(className);
        }
        break;
    case IDC_DONE:
        tool().done();
        app.quit = true;
        break;
    case IDC_EMAIL: tool().email(); break;
    case IDC_NEW_PICTURE_FRAME: tool().newPictureFrame(); break;
    case IDC_DELETE_PICTURE_FRAME: tool().deletePictureFrame(); break;
    case IDC_NEW_PICTURE: tool().newPicture(); break;
    case IDC_DELETE_PICTURE: tool().deletePicture(); break;
    case IDC_RESET_PICTURE: tool().resetPicture(); break;
    case IDC_HOME_PAGE:
        // Unlike "Done", leaving through the link keeps the crop as it was last stored.
        app.openUrlAtExit = true;
        app.exitUrl = String(ZT_HOME_PAGE);
        app.quit = true;
        break;
    default:
        // The edit fields' notifications, and the OK and Cancel that Enter and Escape would send.
        return FALSE;
    }
    tool().refreshCommandControls();
    return TRUE;
}

} // namespace

ConfigurationDialog& ConfigurationDialog::get() {
    static ConfigurationDialog dialog;
    return dialog;
}

INT_PTR CALLBACK configurationDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        AppState::get().dialogWindow = window;
        tool().refreshCommandControls();
        return TRUE;
    case WM_CLOSE:
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_DONE, BN_CLICKED), 0);
        return TRUE;
    case WM_COMMAND:
        return onCommand(LOWORD(wParam), HIWORD(wParam));
    default:
        return FALSE;
    }
}

void buildConfigurationDialog() {
    AppState& app = AppState::get();
    ConfigurationDialog& d = ConfigurationDialog::get();
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    d.tool = new ConfigurationTool(app, dialogView, [](int index) { selectPictureFrame(index); });
    setSelectionView(d.tool);

    HWND dialog = CreateDialogParamA(app.instanceHandle, MAKEINTRESOURCEA(IDD_CONFIGURATION), nullptr,
                                     configurationDialogProc, 0);
    if (!dialog) {
        Util::printf("Couldn't create the configuration dialog (error %lu)\n", GetLastError());
    }
    app.dialogWindow = dialog;
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
    setHelpDialog(dialog);

    d.frameCombo = ComboBox(dialogItem(IDC_FRAME_CLASS));
    addClassesToChooser(d);
    d.frameComment = EditControl(dialogItem(IDC_FRAME_DESCRIPTION));
    d.frameComment.setLimit(ConfigurationTool::DESCRIPTION_LIMIT);
    d.pictureComment = EditControl(dialogItem(IDC_PICTURE_DESCRIPTION));
    d.pictureComment.setLimit(ConfigurationTool::DESCRIPTION_LIMIT);
    d.frequencyTrackbar = Trackbar(dialogItem(IDC_FREQUENCY));
    d.playTimeTrackbar = Trackbar(dialogItem(IDC_PLAY_TIME));

    const Position at = scaled(CropperPosition);
    d.cropper = new ImageCropper(dialog, at.x, at.y, CropperSize, CropperSize);
    d.cropper->setVisible(true);
    d.textureBuilder = new TextureBuilder(d.cropper);
    d.cropper->addListener(d.textureBuilder);
    cropperControl = new CropperControl(d.cropper);
    d.tool->setCropper(cropperControl);

    d.colorEditor = new ColorEditor();
    d.pictureButtons = new PictureButtons();
    d.pictureFrameButtons = new PictureFrameButtons();
    buildArrowsAndColorButtons(d);

    String caption;
    caption.format("%s (%s)", "Zintaro", ZT_WEB_ADDRESS);
    SetWindowTextA(dialog, caption.getText());
}

void buildConfigurationPreview() {
    AppState& app = AppState::get();
    ConfigurationDialog& d = ConfigurationDialog::get();
    PictureFrameWindow* window =
        new PictureFrameWindow(app.instanceHandle, dialogItem(IDC_PREVIEW_HOST), 0, 0, PreviewSize, PreviewSize);
    window->setName(String("pictureFrameWindow"));
    app.pictureFrameWindow = window;
    d.tool->setPreview(&previewControl);

    d.tool->selectPicture(0);
    selectPictureFrame(app.currentIndex);
    d.tool->updateControls();
    registerHelpTexts();
}

} // namespace kw::wv
