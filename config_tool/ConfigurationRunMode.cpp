// The configuration tool's run mode: the dialog and its preview, one pass after another until the user leaves,
// then what the user typed is stored and the library and the settings are saved.
#include "app/AppState.h"
#include "app/MessagePump.h"
#include "app/PictureFrameLibrary.h"
#include "app/RunModes.h"
#include "app/Settings.h"
#include "app/Win32Services.h"
#include "config_tool/ConfigurationDialog.h"
#include "foundation/Platform.h"
#include "render/PictureFrameWindow.h"
#include "resources/ConfigurationDialog.h"

namespace kw::wv {

int runConfigurationMode() {
    AppState& app = AppState::get();
    buildConfigurationDialog();
    buildConfigurationPreview();
    if (app.startEmail) {
        SendMessageA(app.dialogWindow, WM_COMMAND, MAKEWPARAM(IDC_EMAIL, BN_CLICKED), 0);
    }
    ConfigurationTool& tool = *ConfigurationDialog::get().tool;
    PictureFrameWindow& preview = *app.pictureFrameWindow;
    while (!app.quit) {
        tool.pollTrackbars();
        dispatchQueuedMessages();
        preview.setCamera(0.0f, 1.75f, 0.8f, 0.8f);
        preview.display();
        if (app.instanceList.getCount() == 0) {
            platform::sleep(20);
        }
    }
    tool.storeDescriptions();
    saveDescriptions(app, Win32Services::get());
    saveSettings(app, Win32Services::get());
    return 0;
}

} // namespace kw::wv
