// What the configuration tool's decisions ask of the dialog around them: its items, the image cropper, the live
// preview, the user's answers and the one setting of its own. The Windows dialog answers with the real controls
// and common dialogs; tests answer with recording stand-ins.
#pragma once

#include "foundation/Color.h"
#include "foundation/String.h"
#include "config_tool/PictureCropper.h"
#include "config_tool/PicturePreview.h"
#include "mail/MailWay.h"

#include <cstdint>

namespace kw::wv {

class CropPicture;
class Image;
class PictureFrameDescription;

// The user's answer when their changes could not be saved.
enum class SaveAnswer { TryAgain, BackToTool, LeaveUnsaved };
// The user's answer when they close the window with changes not yet saved.
enum class CloseAnswer { Save, Discard, Stay };

class ConfigurationView {
public:
    virtual ~ConfigurationView() = default;
    // Without a dialog nothing is shown and every question is answered no.
    // Dialog items by their identifiers.
    virtual void setItemText(int item, const String& text) {}
    virtual void enableItem(int item, bool enabled) {}
    virtual void showItem(int item, bool shown) {}
    // The first line of an edit field into text; false when the field does not exist. An empty line leaves text as
    // it was, so that clearing a field never clears what is stored.
    virtual bool readFieldLine(int item, String& text) { return false; }
    virtual int getTrackbarPosition(int item) { return 0; }
    virtual void setTrackbarPosition(int item, int position) {}
    // The class chooser: no selection, then the item whose text is exactly className, if there is one.
    virtual void selectFrameClass(const String& className) {}
    virtual void clearFrameClass() {}

    // The arrow buttons; nothing happens before they exist.
    virtual void showFrameArrows(bool shown) {}
    virtual void showPictureArrows(bool shown) {}
    // The colour buttons: none before they are built.
    virtual int getColorButtonCount() const { return 0; }
    virtual void showColorButton(int index, bool shown) {}
    virtual void setColorButton(int index, const String& material, const Color& color) {}
    virtual Color getColorButtonColor(int index) const { return Color{0, 0, 0, 0}; }
    virtual String getColorButtonName(int index) const { return String(); }

    // The user: boxes owned by the dialog.
    virtual bool askYesNo(const String& text, const String& caption) { return false; }
    virtual void showInformation(const String& text, const String& caption) {}
    virtual void showError(const String& text, const String& caption) {}
    // What could not be saved and why, with "Try again", "back to the tool" and "leave without saving".
    virtual SaveAnswer askAfterFailedSave(const String& text, const String& caption) { return SaveAnswer::LeaveUnsaved; }
    // Whether to save the changes of a window being closed, leave them, or stay in the tool.
    virtual CloseAnswer askBeforeClosing(const String& text, const String& caption) { return CloseAnswer::Save; }
    // The open-file dialog for picture files; false when the user cancels. The working directory is current again
    // when it returns.
    virtual bool choosePictureFile(const String& initialDirectory, String& path) { return false; }
    // The colour chooser over the colour button, starting from color; customColors are the chooser's sixteen
    // and may change. False when the user cancels.
    virtual bool chooseColor(int button, Color& color, uint32_t customColors[16]) { return false; }
    // The email dialog; true when it ended with OK.
    virtual bool runEmailDialog() { return false; }
    // Mails the current picture frame to whom the email dialog named; errorMessage says why it did not go.
    virtual MailOutcome mailPictureFrame(String& errorMessage) { return MailOutcome::NoMailProgram; }
    // The save-file dialog for a picture frame archive, starting with fileName; false when the user cancels.
    virtual bool choosePictureFrameFile(const String& fileName, String& path) { return false; }
    // Writes the current picture frame's archive to path; false with errorMessage set when it could not.
    virtual bool savePictureFrame(const String& path, String& errorMessage) { return false; }

    // Where the user last picked a photograph ("pictureDirectory").
    virtual bool readPictureDirectory(String& directory) { return false; }
    virtual void writePictureDirectory(const String& directory) {}
};

} // namespace kw::wv
