// The configuration tool's common part: what the dialog shows for the current entries, the names of new ones,
// and the end of the tool (the sliders' last values, the descriptions typed, the save and what follows a failed one).
#include "config_tool/ConfigurationTool.h"

#include "library/Library.h"
#include "library/LibraryCommit.h"
#include "library/PictureFrameLibrary.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/Path.h"
#include "foundation/Util.h"
#include "config_tool/ConfigurationControls.h"

#include <sstream>

namespace kw::wv {

namespace {

// finish shows this instead of calling save when the library is read-only; the tool closes after
// it, so the text speaks of the changes as already lost.
const char* const ReadOnlyDoneText =
    "Your changes were not saved: Zintaro couldn't read your whole picture frame library when it started, so it "
    "left your picture frames as they were.";

// The items that only make sense with a current picture frame.
const int PictureFrameItems[] = {IDC_FRAME_CLASS,          IDC_FRAME_CLASS_LABEL, IDC_FRAME_DESCRIPTION,
                                 IDC_FRAME_DESCRIPTION_LABEL, IDC_DELETE_PICTURE_FRAME, IDC_EMAIL,
                                 IDC_FREQUENCY,            IDC_PLAY_OFTEN,        IDC_PLAY_SELDOM,
                                 IDC_PLAY_TIME,            IDC_SHORT_PLAYTIME,    IDC_LONG_PLAYTIME};

// The table is only read, so the name found is not reserved: a second call before the new entry is
// inserted can return the same name.
template <typename T>
String uniqueName(const HashTable<T*>& table, const char* format) {
    String name;
    freeName(table, format, name);
    return name;
}

} // namespace

ConfigurationTool::ConfigurationTool(Library& library, FileServices& files, ConfigurationView& view,
                                     std::function<void(int)> selectPictureFrame)
    : _library(library), _files(files), _view(view),
      _selectPictureFrame(std::move(selectPictureFrame)) {}

// The index is printed as given, so the caller passes the number the user is to see: (3, 5) gives
// "3 of 5". With a count of 0 the index is ignored.
String ConfigurationTool::counterText(int index, int count) {
    String text;
    if (count == 0) {
        text.setText("0 of 0");
    } else {
        text.format("%d of %d", index, count);
    }
    return text;
}

String ConfigurationTool::makeUniqueInstanceName(const Library& library) {
    return uniqueName(library.instances, "inst%04d");
}

String ConfigurationTool::makeUniqueTextureName(const Library& library) {
    String name;
    freeTextureName(library, name);
    return name;
}

String ConfigurationTool::libraryFile(const String& name) const {
    Path path(_library.workingDirectory);
    path.append(Path(name));
    return path.getString();
}

// ---- what the dialog shows ----

void ConfigurationTool::refreshCommandControls() {
    const bool pictures = _library.textures.getCount() > 0;
    for (int item : {IDC_DELETE_PICTURE, IDC_RESET_PICTURE, IDC_PICTURE_DESCRIPTION, IDC_PICTURE_DESCRIPTION_LABEL}) {
        _view.enableItem(item, pictures);
    }
    // updateControls switches this same button through enablePictureFrameControls, by the current
    // picture frame rather than by the number of instances, so whichever runs last decides its
    // state.
    _view.enableItem(IDC_DELETE_PICTURE_FRAME, _library.instances.getCount() > 0);
    // With a single picture the arrows could only lead back to it, so they appear from two on.
    _view.showPictureArrows(_library.textureList.getCount() > 1);
}

void ConfigurationTool::enablePictureFrameControls(bool enabled) {
    for (int item : PictureFrameItems) {
        _view.enableItem(item, enabled);
    }
}

// Button i and the label IDC_COLOR_LABEL_FIRST + i form a pair, so the label identifiers must be
// consecutive and there must be one for each button.
void ConfigurationTool::hideColorButtons() {
    for (int i = 0; i < _view.getColorButtonCount(); ++i) {
        _view.showColorButton(i, false);
        _view.showItem(IDC_COLOR_LABEL_FIRST + i, false);
    }
}

void ConfigurationTool::updateControls() {
    // The arrows depend on the list and not on the current entry, so they are set before the early
    // return below.
    _view.showFrameArrows(_library.instanceList.getCount() > 1);
    PictureFrameDescription* current = _library.currentInstance;
    if (!current) {
        _view.clearFrameClass();
        hideColorButtons();
        enablePictureFrameControls(false);
        return;
    }
    // Everything is hidden first because the previous picture frame may have had more colours:
    // going from four to two, buttons 2 and 3 would otherwise stay visible with old colours.
    hideColorButtons();
    const Dar<PictureFrameDescription::MaterialColor>& colors = current->getMaterialColors();
    // Both limits count: with five material colours and three buttons, only the first three
    // colours can be edited.
    for (int i = 0; i < colors.getCount() && i < _view.getColorButtonCount(); ++i) {
        _view.showColorButton(i, true);
        _view.setColorButton(i, colors[i].material, colors[i].color);
        _view.showItem(IDC_COLOR_LABEL_FIRST + i, true);
        _view.setItemText(IDC_COLOR_LABEL_FIRST + i, colors[i].material);
    }
    _view.selectFrameClass(current->getClassName());
    enablePictureFrameControls(true);
}

// ---- the loop and its end ----

void ConfigurationTool::done() {
    // A changed crop belongs to a picture, so it is kept only when one is current; otherwise the
    // cropper is just flushed. Without a cropper there is nothing to do.
    if (_library.currentTexture && _cropper) {
        keepChangedCrop();
    } else if (_cropper) {
        _cropper->flush();
    }
}

// The sliders overwrite the current picture frame's values on every pass. Code that makes another
// picture frame current must therefore move the sliders to its values before the next pass, or it
// takes over those of the previous one.
void ConfigurationTool::pollTrackbars() {
    PictureFrameDescription* current = _library.currentInstance;
    if (current) {
        current->setFrequency(_view.getTrackbarPosition(IDC_FREQUENCY));
        current->setTime(_view.getTrackbarPosition(IDC_PLAY_TIME));
    } else {
        // Where the sliders rest when there is no picture frame to take them from.
        _view.setTrackbarPosition(IDC_FREQUENCY, DefaultPlaySetting);
        _view.setTrackbarPosition(IDC_PLAY_TIME, DefaultPlaySetting);
    }
}

String ConfigurationTool::failedSaveText(const SaveResult& result) {
    String text;
    // Try Again, Cancel and Continue stand for SaveAnswer's TryAgain, BackToTool and LeaveUnsaved;
    // the wording must stay in step with the buttons the view offers.
    text.format("Your changes to your picture frames could not be saved: %s.\n\n"
                "Try Again saves once more, Cancel goes back to the configuration tool with your changes, and "
                "Continue closes it without saving them.",
                saveFailureText(result).getText());
    return text;
}

// Built only to be compared with _savedState, so a change that is later undone counts as none. The
// space between the two numbers keeps 1 and 23 distinct from 12 and 3.
std::string ConfigurationTool::libraryState() const {
    std::ostringstream out;
    for (int i = 0; i < _library.instanceList.getCount(); ++i) {
        const PictureFrameDescription& instance = *_library.instanceList[i];
        instance.write(out);
        // How often and how long it plays are settings of their own beside the library's files.
        out << instance.getFrequency() << ' ' << instance.getTime() << '\n';
    }
    for (int i = 0; i < _library.textureList.getCount(); ++i) {
        _library.textureList[i]->write(out);
    }
    return out.str();
}

// The crop and the typed text must reach the library before hasUnsavedChanges compares it, or an
// edit still sitting in a control would be missed and the window would close without asking.
// Discard undoes nothing in memory; it only skips the save.
bool ConfigurationTool::close(const std::function<SaveResult()>& save) {
    done();
    storeDescriptions();
    if (!hasUnsavedChanges()) {
        return true;
    }
    switch (_view.askBeforeClosing(String("Save the changes to your picture frames before closing?"),
                                   String("Zintaro"))) {
    case CloseAnswer::Save:
        // The answer is finish's own: after a failed save the user can still go back, and the
        // window then stays open.
        return finish(save);
    case CloseAnswer::Discard:
        Util::printf("The user closed without saving\n");
        return true;
    case CloseAnswer::Stay:
        return false;
    }
    // Reached only by a value outside the enumeration, which is treated like Stay so that no
    // changes are dropped.
    return false;
}

// Each pass makes one attempt to save, and only the user's answer or a success ends the loop.
// _savedState moves on only after a success, so after BackToTool the changes still count as
// unsaved and close asks again.
bool ConfigurationTool::finish(const std::function<SaveResult()>& save) {
    for (;;) {
        if (_library.isReadOnly()) {
            // Edits made since the warning at the start would otherwise vanish without a word.
            _view.showInformation(String(ReadOnlyDoneText), String("Zintaro"));
            return true;
        }
        const SaveResult saved = save();
        if (saved) {
            noteSaved();
            return true;
        }
        switch (_view.askAfterFailedSave(failedSaveText(saved), String("Zintaro couldn't save"))) {
        case SaveAnswer::TryAgain:
            // Goes round the for loop, so the read-only check and save both run again.
            continue;
        case SaveAnswer::BackToTool:
            return false;
        case SaveAnswer::LeaveUnsaved:
            Util::printf("The user left without saving\n");
            return true;
        }
    }
}

// Runs before the library is saved, since text still in the two fields is not part of it.
// keepTyped skips a null current entry, so either field may be without one.
void ConfigurationTool::storeDescriptions() {
    keepTyped(IDC_FRAME_DESCRIPTION, _library.currentInstance);
    keepTyped(IDC_PICTURE_DESCRIPTION, _library.currentTexture);
}

} // namespace kw::wv
