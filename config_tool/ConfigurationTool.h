// The configuration tool's decisions over the library: which picture frame and picture are current, what the
// dialog shows for them, and what each command and listener does (new, deleted and re-classed picture frames; new,
// deleted and re-cropped pictures; colours, arrows, mailing). The dialog it talks to is a ConfigurationView, so that
// the same code runs in the program and in the native tests.
#pragma once

#include "config_tool/ConfigurationView.h"
#include "foundation/String.h"
#include "scene/PictureFrameSelection.h"

#include <functional>
#include <string>

namespace kw::wv {

struct SaveResult;

class CropPicture;
class PictureDecoder;
class FileServices;
struct Library;
class TextureDescription;

// It is also the dialog's side of every picture frame selection.
class ConfigurationTool : public SelectionView {
public:
    static const int TEXTURE_QUALITY = 75;
    // A description field holds at most this many characters.
    static const int DESCRIPTION_LIMIT = 40;

    // selectPictureFrame makes the picture frame at an index current (any index: it is taken cyclically) and calls
    // back the dialog steps below.
    ConfigurationTool(Library& library, FileServices& files, ConfigurationView& view,
                      std::function<void(int)> selectPictureFrame);

    // Both may be absent (before the dialog is built, or in tests of the rest).
    void setCropper(PictureCropper* cropper) { _cropper = cropper; }
    // Reads the pictures that are not JPEG files; without one only JPEG files can be new pictures.
    void setPictureDecoder(const PictureDecoder* decoder) { _decoder = decoder; }
    void setPreview(PicturePreview* preview) { _preview = preview; }

    // The enabling rule run after every command.
    void refreshCommandControls();
    // The picture-frame half of the dialog in line with the current picture frame.
    void updateControls() override;
    // Makes textureList[index] current (index taken cyclically); the field and a changed crop are kept first.
    void selectPicture(int index);
    int getCurrentTextureIndex() const { return _currentTextureIndex; }

    // The dialog's steps of a picture frame selection, in the order the selection calls them.
    void storeDescription(PictureFrameDescription* current) override;
    void showCounter(int index, int count) override;
    void showInstance(PictureFrameDescription* instance) override;
    void selectPicture(TextureDescription* texture) override;

    // Commands of the dialog's buttons.
    void newPictureFrame();
    void deletePictureFrame();
    // The class chooser's selection changed to className.
    void changeClass(const String& className);
    void newPicture();
    void deletePicture();
    void resetPicture();
    void email();
    // "Done": a changed crop goes into the picture and a pending texture is written.
    void done();

    // Listeners of the colour buttons, the arrows and the cropper.
    void chooseColor(int button);
    void movePicture(int step);
    void movePictureFrame(int step);
    // A new cropped image from the cropper: the current picture's texture file and the preview's face.
    void imageCropped(bool editable, Image* image);

    // Each pass of the tool's loop: the sliders set the current picture frame's frequency and play time.
    void pollTrackbars();
    // After the loop: what the user typed into the two description fields goes into the descriptions.
    void storeDescriptions();
    // The tool's end: saves, and when that fails tells the user what could not be saved and why and asks; true
    // when the tool may close (saved, or the user chose to leave without saving), false to go back to the tool with
    // every change still there. A library that could not be read is not saved and closes: the user was told at
    // the start.
    bool finish(const std::function<SaveResult()>& save);
    // Closing the window (where closing is not "Done"): the crop and the typed descriptions are kept as "Done"
    // keeps them; without changes since the last save it closes at once, with changes the user chooses to save
    // them (finish), to leave them or to stay. True when the tool may close.
    bool close(const std::function<SaveResult()>& save);
    // What the library holds now is what is on the disk: the start, and every save.
    void noteSaved() { _savedState = libraryState(); }
    bool hasUnsavedChanges() const { return libraryState() != _savedState; }
    // The box's text for a save that failed.
    static String failedSaveText(const SaveResult& result);

    // "0 of 0" for no entries, else "index of count".
    static String counterText(int index, int count);
    // The first free "inst%04d" / "tex%04d"; the last one tried when all are taken.
    static String makeUniqueInstanceName(const Library& library);
    static String makeUniqueTextureName(const Library& library);

private:
    // What the user typed into a description field becomes the description's comment; an empty field keeps it.
    template <typename T>
    void keepTyped(int field, T* description) {
        if (!description) {
            return;
        }
        String comment = description->getComment();
        if (_view.readFieldLine(field, comment)) {
            description->setComment(comment);
        }
    }
    void wearOnCurrentFace(const TextureDescription& picture);
    void keepChangedCrop();
    // decoded, when given, is the picture's photograph already read for the cropper.
    void selectPicture(int index, CropPicture* decoded);
    void showPicture(TextureDescription* texture, CropPicture* decoded);
    void enablePictureFrameControls(bool enabled);
    void hideColorButtons();
    void offerToSave(const String& reason);
    void tellPictureNotAdded(const String& why);
    void tellPictureUnreadable(const String& why);
    String libraryFile(const String& name) const;
    PictureFrameDescription* templateForNewFrame();
    // The picture frames and pictures in their written form with each one's play settings, to tell a change from
    // none.
    std::string libraryState() const;

    Library& _library;
    FileServices& _files;
    ConfigurationView& _view;
    std::function<void(int)> _selectPictureFrame;
    PictureCropper* _cropper = nullptr;
    const PictureDecoder* _decoder = nullptr;
    PicturePreview* _preview = nullptr;
    int _currentTextureIndex = 0;
    std::string _savedState;
};

} // namespace kw::wv
