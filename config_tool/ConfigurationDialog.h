// The configuration dialog on the screen: the template's controls and their wrappers, the controls built around
// them at run time (arrows, colour buttons, image cropper), the live preview's place, and the dialog procedure
// that turns the user's commands into the ConfigurationTool's calls.
#pragma once

#include "config_tool/ComboBox.h"
#include "config_tool/ConfigurationTool.h"
#include "config_tool/EditControl.h"
#include "config_tool/Trackbar.h"
#include "config_tool/WicPictureDecoder.h"
#include "foundation/Dar.h"
#include "mail/MailRequest.h"

#include <windows.h>

#include <functional>
#include <memory>

namespace kw::wv {

class BitmapButton;
class ButtonListener;
class ImageCropper;
class ImageCropperListener;
class PictureCropper;
class SimpleButton;
class SystemServices;
struct Library;

class ConfigurationDialog {
public:
    // The side length of the live preview inside its host item at 96 DPI.
    static const int PreviewSize = 257;

    // selectPictureFrame makes a picture frame current in the preview.
    ConfigurationDialog(Library& library, SystemServices& system, HINSTANCE instance,
                        std::function<void(int)> selectPictureFrame);
    // Destroys the run-time controls, then the dialog; the preview inside it must be gone before.
    ~ConfigurationDialog();
    ConfigurationDialog(const ConfigurationDialog&) = delete;
    ConfigurationDialog& operator=(const ConfigurationDialog&) = delete;

    // Creates the modeless dialog without owner, shows it and builds its run-time controls (all but the preview).
    void create();
    // The item the live preview is to be a child of, and the preview's side length on this display.
    HWND getPreviewHost() const;
    int getPreviewSize() const;
    // Once the preview exists inside the host: the first selections, the controls' state and the help texts.
    void attachPreview(PictureFrameStage& stage, HWND previewWindow);
    // Presses "Email", as the -e command line asks.
    void startEmail();

    ConfigurationTool& getTool() { return *_tool; }
    HWND getWindow() const { return _window; }
    // The address to open once the program has ended, when the user left through the home page link.
    const String& getExitAddress() const { return _exitAddress; }
    // True once the user left through "Done" or the home page link; stayOpen takes the tool back (a failed save).
    bool isLeft() const { return _left; }
    void stayOpen() { _left = false; }

private:
    class DialogView;
    class CropperControl;
    class PreviewControl;

    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL onCommand(int item, int code);
    HWND item(int id) const { return GetDlgItem(_window, id); }
    void addClassesToChooser();
    void buildArrowsAndColorButtons();
    // The display's scaling changed (a move to another monitor, or its setting): the suggested frame is taken and
    // the run-time controls are sized and drawn for the new DPI.
    void onDpiChanged(int dpi, const RECT& suggested);
    void placeRunTimeControls();
    void registerHelpTexts(HWND previewWindow);

    Library& _library;
    SystemServices& _system;
    HINSTANCE _instance;
    std::function<void(int)> _selectPictureFrame;
    bool _left = false;
    String _exitAddress;
    HWND _window = nullptr;
    HWND _previewWindow = nullptr;
    // The display's DPI the dialog was made for; the run-time controls and their bitmaps are sized for it.
    int _dpi = 96;
    // What the email dialog collected last, for the sending that follows it.
    MailRequest _mailRequest;

    ComboBox _frameCombo{nullptr};
    EditControl _frameComment{nullptr};
    EditControl _pictureComment{nullptr};
    Trackbar _frequencyTrackbar{nullptr};
    Trackbar _playTimeTrackbar{nullptr};
    std::unique_ptr<DialogView> _view;
    std::unique_ptr<ConfigurationTool> _tool;
    std::unique_ptr<ImageCropper> _cropper;
    WicPictureDecoder _pictureDecoder;
    std::unique_ptr<PictureCropper> _cropperControl;
    std::unique_ptr<PreviewControl> _previewControl;
    std::unique_ptr<ImageCropperListener> _textureBuilder;
    std::unique_ptr<ButtonListener> _colorEditor;
    std::unique_ptr<ButtonListener> _pictureButtons;
    std::unique_ptr<ButtonListener> _pictureFrameButtons;
    std::unique_ptr<BitmapButton> _previousFrameButton;
    std::unique_ptr<BitmapButton> _nextFrameButton;
    std::unique_ptr<BitmapButton> _previousPictureButton;
    std::unique_ptr<BitmapButton> _nextPictureButton;
    Dar<SimpleButton*> _colorButtons; // owned
};

} // namespace kw::wv
