// The configuration tool's run mode: the dialog and its preview, one pass after another until the user leaves,
// then what the user typed is stored and the library and the settings are saved.
#include "config_tool/ConfigurationDialog.h"
#include "library/LibraryCommit.h"
#include "library/PictureFrameLibrary.h"
#include "library/Settings.h"
#include "program/AppState.h"
#include "program/CurrentPictureFrame.h"
#include "program/RunModes.h"
#include "scene/FrameLoop.h"

namespace kw::wv {

namespace {

// The trackbars are read before the dialog's messages run.
class ConfigurationSurface : public FrameSurface {
public:
    ConfigurationSurface(PictureFrameWindow& preview, ConfigurationTool& tool) : _preview(preview), _tool(tool) {}
    void handleInput() override {
        _tool.pollTrackbars();
        _preview.handleInput();
    }
    void beginFrame() override { _preview.beginFrame(); }
    SurfaceSize getSize() const override { return _preview.getSize(); }
    void presentFrame() override { _preview.presentFrame(); }
    uint32_t getFramePeriod() const override { return _preview.getFramePeriod(); }
    void waitForInput(uint32_t microseconds) override { _preview.waitForInput(microseconds); }

private:
    PictureFrameWindow& _preview;
    ConfigurationTool& _tool;
};

} // namespace

RunOutcome runConfigurationMode(AppState& app) {
    app.configurationDialog.reset(new ConfigurationDialog(app.library, app.services, app.instanceHandle,
                                                          [&app](int index) { selectPictureFrame(app, index); }));
    ConfigurationDialog& dialog = *app.configurationDialog;
    dialog.create();
    app.selectionView = &dialog.getTool();
    PictureFrameWindow& preview =
        createPictureFrameWindow(app, dialog.getPreviewHost(), dialog.getPreviewSize(), dialog.getPreviewSize(),
                                 configurationCamera);
    dialog.attachPreview(preview.getStage(), preview.getWindow());
    if (app.startEmail) dialog.startEmail();

    ConfigurationTool& tool = dialog.getTool();
    ConfigurationSurface surface(preview, tool);
    FrameLoop loop(preview.getStage(), surface, app.library, nullptr, false);
    // A save that fails keeps the tool open with everything in it, unless the user chooses to leave.
    for (;;) {
        while (!app.quit && !dialog.isLeft()) loop.runFrame();
        tool.storeDescriptions();
        if (tool.finish([&app] { return saveDescriptions(app.library, app.services); })) {
            break;
        }
        app.quit = false;
        dialog.stayOpen();
    }
    RunOutcome outcome;
    outcome.address = dialog.getExitAddress();
    saveSettings(app.library, app.services);
    return outcome;
}

} // namespace kw::wv
