// The configuration tool's picture frame commands: new, deleted and re-classed picture frames, the arrows between
// them, the dialog's side of a selection, and the colours of the current one.
#include "config_tool/ConfigurationTool.h"

#include "library/Library.h"
#include "library/LibraryEdits.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/Util.h"
#include "config_tool/ConfigurationControls.h"

namespace kw::wv {

namespace {

const char* const DefaultClass = "Jiglet";

} // namespace

// Has to come before showInstance() fills the same field with another frame's comment, or the
// typed text is lost.
void ConfigurationTool::storeDescription(PictureFrameDescription* current) {
    keepTyped(IDC_FRAME_DESCRIPTION, current);
}

// index goes out as given, so it is the number the user reads: one-based, as selectPicture()
// passes index + 1 for its own counter.
void ConfigurationTool::showCounter(int index, int count) {
    _view.setItemText(IDC_FRAME_COUNTER, counterText(index, count));
}

void ConfigurationTool::showInstance(PictureFrameDescription* instance) {
    _view.setTrackbarPosition(IDC_FREQUENCY, instance->getFrequency());
    _view.setTrackbarPosition(IDC_PLAY_TIME, instance->getTime());
    _view.setItemText(IDC_FRAME_DESCRIPTION, instance->getComment());
}

// The sum is not limited here: at index 0 a step of -1 passes on -1, and the selection has to deal
// with it.
void ConfigurationTool::movePictureFrame(int step) {
    _selectPictureFrame(_library.currentIndex + step);
}

// Picks the description a new frame is copied from: the class of the current frame, or that frame
// itself when its class is not in the table. With no current frame it is the default class, else
// the first one the iterator gives. The result still belongs to the library, so the caller copies
// it; null means there are no classes.
PictureFrameDescription* ConfigurationTool::templateForNewFrame() {
    PictureFrameDescription* found = nullptr;
    if (_library.currentInstance) {
        if (!_library.classes.get(&_library.currentInstance->getClassName(), found)) {
            found = _library.currentInstance;
        }
        return found;
    }
    if (_library.classes.getCount() == 0) {
        Util::printf("Warning! There isn't anything to make a picture frame out of!");
        return nullptr;
    }
    if (!_library.classes.get(DefaultClass, found)) {
        _library.classes.getIterator().getValue(found);
    }
    return found;
}

void ConfigurationTool::newPictureFrame() {
    PictureFrameDescription* model = templateForNewFrame();
    if (!model) {
        return;
    }
    PictureFrameDescription* frame = new PictureFrameDescription(*model);
    frame->setName(makeUniqueInstanceName(_library));
    // With every name taken the one offered is in use: a second entry under it would make deleting either one
    // take the other out of the table.
    if (!addPictureFrame(_library, frame)) {
        Util::printf("Couldn't add instance \"%s\"\n", frame->getName().getText());
        delete frame;
        return;
    }
    // The frame is already in the list, hence the - 1: as the fourth frame it gets the comment for
    // place 3. A comment copied from the model is kept.
    if (frame->getComment().getLength() == 0) {
        frame->setComment(commentByPlace(_library.instanceList.getCount() - 1));
    }
    const Dar<PictureFrameDescription::MaterialColor>& colors = frame->getMaterialColors();
    // Only the materials the model lists get a random colour; alpha stays 255 so that none comes
    // out see-through.
    for (int i = 0; i < colors.getCount(); ++i) {
        Color color;
        color.b = static_cast<uint8_t>(Util::random(0, 255));
        color.g = static_cast<uint8_t>(Util::random(0, 255));
        color.r = static_cast<uint8_t>(Util::random(0, 255));
        color.a = 255;
        frame->setMaterialColor(String(colors[i].material), color);
    }
    // The new frame was appended, so the last index selects it, and the face check below then
    // looks at the new frame. A face picture brought along from the model is not replaced.
    _selectPictureFrame(_library.instanceList.getCount() - 1);
    if (_library.currentTexture && _library.currentInstance && hasBareFace(*_library.currentInstance)) {
        wearOnCurrentFace(*_library.currentTexture);
    }
}

void ConfigurationTool::deletePictureFrame() {
    PictureFrameDescription* frame = _library.currentInstance;
    if (!frame) {
        return;
    }
    if (!_view.askYesNo(String("Do you want to delete this picture frame?"), String("Are you sure?"))) {
        return;
    }
    // The scene is emptied while the description still exists, before the library takes the frame
    // out.
    if (_preview) {
        _preview->resetScene();
    }
    removePictureFrame(_library, frame, Removal::ByUser);
    // Steps to the frame before: with currentIndex at 3 this asks for 2, with 0 for -1.
    _selectPictureFrame(_library.currentIndex - 1);
    updateControls();
}

// Swaps the current frame for a fresh copy of another class's description under the same name.
// Comment, frequency, time, preview flag and face picture carry over; material colours are not
// copied, so the new class's own apply. An empty, unknown or unchanged class name leaves the frame
// as it is.
void ConfigurationTool::changeClass(const String& className) {
    PictureFrameDescription* current = _library.currentInstance;
    if (className.getLength() == 0 || !current || className == current->getClassName()) {
        return;
    }
    PictureFrameDescription* model = nullptr;
    if (!_library.classes.get(&className, model)) {
        Util::printf("Couldn't find class \"%s\"\n", className.getText());
        return;
    }
    if (_preview) {
        _preview->resetScene();
    }
    PictureFrameDescription* frame = new PictureFrameDescription(*model);
    frame->setName(current->getName());
    frame->setComment(current->getComment());
    frame->setFrequency(current->getFrequency());
    frame->setTime(current->getTime());
    frame->setPreview(current->isPreview());
    // Read before the replacement, after which current must not be used any more.
    String face;
    if (!current->getMaterialTexture(String(FaceMaterial), face)) {
        face = String("");
    }
    // The old description's figure went with the scene.
    if (!replacePictureFrame(_library, current, frame)) {
        // The library did not take the new description, so it is still this method's to delete.
        delete frame;
        return;
    }
    if (face.getLength() > 0) {
        frame->setMaterialTexture(String(FaceMaterial), face);
    }
    if (_preview) {
        _preview->addPictureFrame(frame);
    }
    updateControls();
}

void ConfigurationTool::chooseColor(int button) {
    Color color = _view.getColorButtonColor(button);
    // color goes in as the button's present colour and comes back as the choice; cancelling leaves
    // button and frame alone.
    if (!_view.chooseColor(button, color, _library.customColors)) {
        return;
    }
    color.a = 255;
    const String material = _view.getColorButtonName(button);
    // The button changes even without a current frame; its name is the material that the colour is
    // stored under.
    _view.setColorButton(button, material, color);
    if (_library.currentInstance) {
        _library.currentInstance->setMaterialColor(material, color);
    }
}

} // namespace kw::wv
