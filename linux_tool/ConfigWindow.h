// The configuration tool's window on a Linux desktop: Qt widgets laid out as the desktop lays out a window, each
// answering the ConfigurationTool's questions (ConfigurationView) and each user action becoming one of its calls.
// What happens is decided there; here it is only shown.
#pragma once

#include "config_tool/ConfigurationTool.h"
#include "config_tool/HelpTable.h"
#include "description/TextureDescription.h"
#include "figure/SkinningPasses.h"
#include "linux_tool/QtPictureDecoder.h"
#include "mail/MailRequest.h"

#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTextStream;
class QToolButton;

namespace kw::wv {

class CropperWidget;
class MailHandOff;
class PreviewWidget;
class SystemServices;
struct Library;

class ConfigWindow : public QWidget {
public:
    // The preview's and the cropper's side at 100 %; the cropper shows the texture at 1:1, one texture pixel to a
    // pixel of the box.
    static const int PreviewSide = 257;
    static const int CropperSide = TextureSide;

    // passes: the copy of the figures' frame passes the preview uses.
    ConfigWindow(Library& library, SystemServices& system, SkinningPasses passes);
    ~ConfigWindow() override;

    // Presses "Email" once the preview is ready, as "--email" asks.
    void startEmail() { _emailAtStart = true; }
    // How the tool ended: saved (or left unsaved by the user's choice after a failed save), the changes left at
    // the window's closing, and the address the home page link asks to open.
    bool isDiscarded() const { return _discarded; }
    const String& getExitAddress() const { return _exitAddress; }
    ConfigurationTool& getTool() { return *_tool; }
    // For tests that drive the window with real input: one line "name x y width height" per control, in screen
    // pixels (the item number or the arrows' and colour buttons' names).
    void describeLayout(QTextStream& out) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class WindowView;

    QWidget* buildFramesBox();
    QWidget* buildPicturesBox();
    QWidget* buildBottomRow();
    QPushButton* commandButton(int item, const char* text, void (ConfigWindow::*command)());
    QLabel* label(int item, const char* text);
    void registerHelpTexts();
    void addHelp(QWidget* widget, const char* text);
    void onPreviewReady();
    void selectPictureFrame(int index);

    // Every command of the window: the preview's context current for the figures' changes, then the enabling
    // rule.
    void run(void (ConfigurationTool::*command)());
    void runThen(const std::function<void()>& command);
    void newPictureFrame() { run(&ConfigurationTool::newPictureFrame); }
    void deletePictureFrame() { run(&ConfigurationTool::deletePictureFrame); }
    void newPicture() { run(&ConfigurationTool::newPicture); }
    void deletePicture() { run(&ConfigurationTool::deletePicture); }
    void resetPicture() { run(&ConfigurationTool::resetPicture); }
    void email() { run(&ConfigurationTool::email); }
    void done();
    void goHome();
    // The end through "Done" or the link: saved, or left as the user chose after a failed save.
    void leave(bool keepCrop);

    Library& _library;
    SystemServices& _system;
    const SkinningPasses _passes;
    QtPictureDecoder _decoder;
    std::unique_ptr<WindowView> _view;
    std::unique_ptr<ConfigurationTool> _tool;
    HelpTable _help;
    std::map<int, QWidget*> _items;
    QComboBox* _frameClass = nullptr;
    QLineEdit* _frameDescription = nullptr;
    QLineEdit* _pictureDescription = nullptr;
    QSlider* _frequency = nullptr;
    QSlider* _playTime = nullptr;
    QToolButton* _arrows[4] = {};
    std::vector<QToolButton*> _colorButtons;
    std::vector<Color> _colors;
    std::vector<String> _colorNames;
    QLabel* _helpLine = nullptr;
    PreviewWidget* _preview = nullptr;
    CropperWidget* _cropper = nullptr;
    bool _emailAtStart = false;
    bool _leaving = false;
    bool _discarded = false;
    String _exitAddress;
    // What the email form collected last, for the mailing that follows it.
    MailRequest _mailRequest;
};

} // namespace kw::wv
