// The configuration dialog on the screen: the template's controls and their wrappers, the controls built around
// them at run time (arrows, colour buttons, image cropper, live preview), and the dialog procedure that turns the
// user's commands into the ConfigurationTool's calls.
#pragma once

#include "config_tool/ComboBox.h"
#include "config_tool/ConfigurationTool.h"
#include "config_tool/EditControl.h"
#include "config_tool/Trackbar.h"
#include "foundation/Dar.h"

#include <windows.h>

namespace kw::wv {

class BitmapButton;
class ButtonListener;
class ImageCropper;
class ImageCropperListener;
class SimpleButton;

struct ConfigurationDialog {
    ComboBox frameCombo{nullptr};
    EditControl frameComment{nullptr};
    EditControl pictureComment{nullptr};
    Trackbar frequencyTrackbar{nullptr};
    Trackbar playTimeTrackbar{nullptr};
    ImageCropper* cropper = nullptr;
    BitmapButton* previousFrameButton = nullptr;
    BitmapButton* nextFrameButton = nullptr;
    BitmapButton* previousPictureButton = nullptr;
    BitmapButton* nextPictureButton = nullptr;
    Dar<SimpleButton*> colorButtons;
    // Control identifiers of the colour buttons' labels, parallel to colorButtons.
    Dar<int> colorLabels;
    ImageCropperListener* textureBuilder = nullptr;
    ButtonListener* colorEditor = nullptr;
    ButtonListener* pictureButtons = nullptr;
    ButtonListener* pictureFrameButtons = nullptr;
    // The decisions; it lives as long as the dialog.
    ConfigurationTool* tool = nullptr;

    // The one dialog of the process.
    static ConfigurationDialog& get();
};

// Creates the modeless dialog without owner, shows it and builds its run-time controls (all but the preview).
void buildConfigurationDialog();
// The preview inside control 1099, then the first selections, the controls' state and the help texts.
void buildConfigurationPreview();
INT_PTR CALLBACK configurationDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace kw::wv
