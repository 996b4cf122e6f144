#include "config_tool/ConfigurationTool.h"

#include "library/Library.h"
#include "library/LibraryEdits.h"
#include "library/PictureFrameLibrary.h"
#include "config_tool/CropPicture.h"
#include "config_tool/PictureFiles.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/Path.h"
#include "foundation/Util.h"
#include "image/Image.h"
#include "image/JPEG.h"
#include "mail/MailMessage.h"
#include "config_tool/ConfigurationControls.h"

namespace kw::wv {

namespace {

const char* const DefaultClass = "Jiglet";
const char* const ReadOnlyNotice = "You can't edit the picture because you don't have the original";

// The items that only make sense with a current picture frame.
const int PictureFrameItems[] = {IDC_FRAME_CLASS,          IDC_FRAME_CLASS_LABEL, IDC_FRAME_DESCRIPTION,
                                 IDC_FRAME_DESCRIPTION_LABEL, IDC_DELETE_PICTURE_FRAME, IDC_EMAIL,
                                 IDC_FREQUENCY,            IDC_PLAY_OFTEN,        IDC_PLAY_SELDOM,
                                 IDC_PLAY_TIME,            IDC_SHORT_PLAYTIME,    IDC_LONG_PLAYTIME};

template <typename T>
String uniqueName(const HashTable<T*>& table, const char* format) {
    String name;
    freeName(table, format, name);
    return name;
}

template <typename T>
int positionOf(const Dar<T*>& list, const T* entry) {
    for (int i = 0; i < list.getCount(); ++i) {
        if (list[i] == entry) {
            return i;
        }
    }
    return -1;
}

// What the user typed into a description field becomes the description's comment; an empty field keeps it.
template <typename T>
void keepTyped(ConfigurationView& view, int field, T* description) {
    if (!description) {
        return;
    }
    String comment = description->getComment();
    if (view.readFieldLine(field, comment)) {
        description->setComment(comment);
    }
}

} // namespace

ConfigurationTool::ConfigurationTool(Library& library, ConfigurationView& view,
                                     std::function<void(int)> selectPictureFrame)
    : _library(library), _view(view),
      _selectPictureFrame(std::move(selectPictureFrame)) {}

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
    _view.enableItem(IDC_DELETE_PICTURE_FRAME, _library.instances.getCount() > 0);
    _view.showPictureArrows(_library.textureList.getCount() > 1);
}

void ConfigurationTool::enablePictureFrameControls(bool enabled) {
    for (int item : PictureFrameItems) {
        _view.enableItem(item, enabled);
    }
}

void ConfigurationTool::hideColorButtons() {
    for (int i = 0; i < _view.getColorButtonCount(); ++i) {
        _view.showColorButton(i, false);
        _view.showItem(IDC_COLOR_LABEL_FIRST + i, false);
    }
}

void ConfigurationTool::updateControls() {
    _view.showFrameArrows(_library.instanceList.getCount() > 1);
    PictureFrameDescription* current = _library.currentInstance;
    if (!current) {
        _view.clearFrameClass();
        hideColorButtons();
        enablePictureFrameControls(false);
        return;
    }
    hideColorButtons();
    const Dar<PictureFrameDescription::MaterialColor>& colors = current->getMaterialColors();
    for (int i = 0; i < colors.getCount() && i < _view.getColorButtonCount(); ++i) {
        _view.showColorButton(i, true);
        _view.setColorButton(i, colors[i].material, colors[i].color);
        _view.showItem(IDC_COLOR_LABEL_FIRST + i, true);
        _view.setItemText(IDC_COLOR_LABEL_FIRST + i, colors[i].material);
    }
    _view.selectFrameClass(current->getClassName());
    enablePictureFrameControls(true);
}

// ---- pictures ----

void ConfigurationTool::keepChangedCrop() {
    if (_cropper->isChanged()) {
        int x1, y1, x2, y2;
        _cropper->getCrop(x1, y1, x2, y2);
        _library.currentTexture->setCrop(x1, y1, x2, y2);
        _cropper->setChanged(false);
    }
    _cropper->flush();
}

void ConfigurationTool::selectPicture(int index) { selectPicture(index, nullptr); }

void ConfigurationTool::selectPicture(int index, CropPicture* decoded) {
    if (!_cropper) {
        return;
    }
    TextureDescription* current = _library.currentTexture;
    keepTyped(_view, IDC_PICTURE_DESCRIPTION, current);
    const int count = _library.textureList.getCount();
    if (count == 0) {
        _cropper->clear(Color{255, 255, 255, 255});
        _cropper->setEditable(false);
        _library.currentTexture = nullptr;
        _view.setItemText(IDC_PICTURE_COUNTER, counterText(0, 0));
        return;
    }
    if (current) {
        keepChangedCrop();
    }
    index = PictureFrameSelector::normalise(index, count);
    _view.setItemText(IDC_PICTURE_COUNTER, counterText(index + 1, count));
    if (current && index == _currentTextureIndex) {
        return;
    }
    _currentTextureIndex = index;
    _library.currentTexture = _library.textureList[index];
    showPicture(_library.currentTexture, decoded);
}

void ConfigurationTool::showPicture(TextureDescription* texture, CropPicture* decoded) {
    const String& source = texture->getSource();
    if (source.getLength() > 0 && Util::exists(Path(source))) {
        Util::printf("using source file \"%s\"\n", source.getText());
        if (decoded) {
            _cropper->show(source, *decoded);
        } else {
            _cropper->load(source);
        }
        _cropper->setEditable(true);
        _cropper->setCrop(texture->getX1(), texture->getY1(), texture->getX2(), texture->getY2());
        _cropper->flush();
        _view.setItemText(IDC_PICTURE_NOTICE, String(""));
    } else {
        Util::printf("using texture file \"%s\"\n", texture->getName().getText());
        _cropper->load(libraryFile(texture->getName()));
        _cropper->setEditable(false);
        _cropper->setCrop(0, 0, TEXTURE_SIZE - 1, TEXTURE_SIZE - 1);
        _cropper->flush();
        _view.setItemText(IDC_PICTURE_NOTICE, String(ReadOnlyNotice));
    }
    _view.setItemText(IDC_PICTURE_DESCRIPTION, texture->getComment());
}

void ConfigurationTool::selectPicture(TextureDescription* texture) {
    const int index = positionOf(_library.textureList, texture);
    if (index >= 0) {
        selectPicture(index);
    }
}

void ConfigurationTool::wearOnCurrentFace(const TextureDescription& picture) {
    if (_library.currentInstance) {
        wearOnFace(*_library.currentInstance, picture);
    }
}

void ConfigurationTool::newPicture() {
    String initial;
    _view.readPictureDirectory(initial);
    String chosen;
    if (!_view.choosePictureFile(initial, chosen)) {
        return;
    }
    Path directory;
    Path file;
    const bool split = Path(chosen).split(-1, directory, file);
    if (split && Util::isDirectory(directory)) {
        _view.writePictureDirectory(directory.getString());
    }
    String name;
    if (!freeTextureName(_library, name)) {
        Util::printf("Couldn't add texture \"%s\"\n", name.getText());
        return;
    }
    // One decoding serves the first texture and the cropper: the cropper is the texture's size, so what it
    // shows is the whole photograph letterboxed, and its detail gives the first crop.
    CropPicture photograph;
    if (!photograph.decode(chosen.getText(), TEXTURE_SIZE, TEXTURE_SIZE, _decoder)) {
        _view.showInformation(photograph.failureText(split ? file.getText() : chosen.getText()), String("Ooops"));
        return;
    }
    String source;
    // A photograph keeps its bytes and its orientation tag, which every decoding here applies, so the crop is in
    // upright pixels whichever copy is opened; another kind of picture is kept as the JPEG of what was decoded.
    // The library's own copy or nothing: a picture that names a file outside the library breaks when the user
    // moves it.
    const Image* whole = photograph.isWhole() ? &photograph.getSource() : nullptr;
    const FileResult copied = keepSourceCopy(_library, chosen, whole, source);
    if (!copied) {
        tellPictureNotAdded(faultText(copied.fault, split ? file.getString() : chosen));
        return;
    }
    // The whole photograph, letterboxed, until the first crop replaces it.
    Util::printf("Saving image \"%s\"\n", name.getText());
    const FileResult textured = saveTexture(photograph.getShown(), libraryFile(name), TEXTURE_QUALITY);
    if (!textured) {
        Util::deleteFile(Path(source));
        tellPictureNotAdded(faultText(textured.fault, name));
        return;
    }
    TextureDescription* texture = new TextureDescription();
    texture->setName(name);
    String comment;
    comment.format("None (%d)", _library.textureList.getCount());
    texture->setComment(comment);
    texture->setSource(source);
    const int w = photograph.getFullWidth();
    const int h = photograph.getFullHeight();
    texture->setCrop(w / 10, h / 10, 9 * w / 10, 9 * h / 10);
    if (!addPicture(_library, texture)) {
        // The name was free a moment ago; the files made for it go again.
        Util::printf("Couldn't add texture \"%s\"\n", name.getText());
        Util::deleteFile(Path(libraryFile(name)));
        Util::deleteFile(Path(source));
        delete texture;
        return;
    }

    wearOnCurrentFace(*texture);
    selectPicture(_library.textureList.getCount() - 1, &photograph);
    if (_library.currentTexture) {
        giveFaceToBareFrames(_library, *_library.currentTexture);
    }
}

void ConfigurationTool::tellPictureNotAdded(const String& why) {
    String text;
    text.format("The picture could not be added to your picture frames: %s.", why.getText());
    _view.showError(text, String("Couldn't add the picture"));
}

void ConfigurationTool::deletePicture() {
    TextureDescription* texture = _library.currentTexture;
    if (!texture) {
        return;
    }
    if (!_view.askYesNo(String("Do you want to delete this Picture?"), String("Are you sure?"))) {
        return;
    }
    // The texture file stays: another user's archive or a later undo may still want it.
    removePicture(_library, texture, Removal::ByUser);
    selectPicture(_currentTextureIndex - 1);
    if (_library.currentTexture) {
        giveFaceToBareFrames(_library, *_library.currentTexture);
    }
}

void ConfigurationTool::resetPicture() {
    if (_cropper) {
        _cropper->resetCrop();
    }
}

void ConfigurationTool::imageCropped(bool editable, Image* image) {
    TextureDescription* texture = _library.currentTexture;
    if (!editable || !texture) {
        return;
    }
    Image* made = nullptr;
    Image* fitted = fitTexture(*image, TEXTURE_SIZE, made);
    const FileResult saved = texture->getName().getLength() > 0
                                 ? saveTexture(*fitted, libraryFile(texture->getName()), TEXTURE_QUALITY)
                                 : FileResult();
    if (!saved) {
        Util::printf("Error! Can't save newly cropped texture \"%s\"\n", texture->getName().getText());
        // The picture keeps the crop its file shows: a crop recorded without its texture would show the old one.
        if (_cropper && _cropper->isChanged()) {
            _cropper->setChanged(false);
            String text;
            text.format("The new crop of the picture could not be saved: %s.\n\nThe picture keeps its earlier "
                        "crop; drag a handle again to try once more.",
                        faultText(saved.fault, texture->getName()).getText());
            _view.showError(text, String("Couldn't save the picture"));
        }
        delete made;
        return;
    }
    if (_library.currentInstance && _preview) {
        _preview->setMaterialImage(_library.currentInstance, String(FaceMaterial), texture->getName(), fitted);
    }
    delete made;
}

void ConfigurationTool::movePicture(int step) {
    if (_library.currentInstance && _library.currentTexture) {
        _library.currentInstance->clearTexture(_library.currentTexture->getName());
    }
    selectPicture(_currentTextureIndex + step);
    if (_library.currentTexture) {
        Util::printf("********************  %s\n", _library.currentTexture->getName().getText());
        wearOnCurrentFace(*_library.currentTexture);
    }
}

// ---- picture frames ----

void ConfigurationTool::storeDescription(PictureFrameDescription* current) {
    keepTyped(_view, IDC_FRAME_DESCRIPTION, current);
}

void ConfigurationTool::showCounter(int index, int count) {
    _view.setItemText(IDC_FRAME_COUNTER, counterText(index, count));
}

void ConfigurationTool::showInstance(PictureFrameDescription* instance) {
    _view.setTrackbarPosition(IDC_FREQUENCY, instance->getFrequency());
    _view.setTrackbarPosition(IDC_PLAY_TIME, instance->getTime());
    _view.setItemText(IDC_FRAME_DESCRIPTION, instance->getComment());
}

void ConfigurationTool::movePictureFrame(int step) {
    _selectPictureFrame(_library.currentIndex + step);
}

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
    if (frame->getComment().getLength() == 0) {
        String comment;
        comment.format("None (%d)", _library.instanceList.getCount() - 1);
        frame->setComment(comment);
    }
    const Dar<PictureFrameDescription::MaterialColor>& colors = frame->getMaterialColors();
    for (int i = 0; i < colors.getCount(); ++i) {
        Color color;
        color.b = static_cast<uint8_t>(Util::random(0, 255));
        color.g = static_cast<uint8_t>(Util::random(0, 255));
        color.r = static_cast<uint8_t>(Util::random(0, 255));
        color.a = 255;
        frame->setMaterialColor(String(colors[i].material), color);
    }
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
    if (_preview) {
        _preview->resetScene();
    }
    removePictureFrame(_library, frame, Removal::ByUser);
    _selectPictureFrame(_library.currentIndex - 1);
    updateControls();
}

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
    String face;
    if (!current->getMaterialTexture(String(FaceMaterial), face)) {
        face = String("");
    }
    // The old description's figure went with the scene.
    if (!replacePictureFrame(_library, current, frame)) {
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
    if (!_view.chooseColor(button, color, _library.customColors)) {
        return;
    }
    color.a = 255;
    const String material = _view.getColorButtonName(button);
    _view.setColorButton(button, material, color);
    if (_library.currentInstance) {
        _library.currentInstance->setMaterialColor(material, color);
    }
}

void ConfigurationTool::email() {
    if (!_library.currentInstance || !_view.runEmailDialog()) {
        return;
    }
    String errorMessage;
    switch (_view.mailPictureFrame(errorMessage)) {
    case MailOutcome::Submitted:
        _view.showInformation(String("Picture Frame was successfully mailed"), String("Success!"));
        break;
    case MailOutcome::Failed:
        _view.showError(errorMessage, String("Couldn't send picture frame!"));
        break;
    case MailOutcome::NoMailProgram:
        offerToSave(errorMessage);
        break;
    case MailOutcome::Handed:
    case MailOutcome::Cancelled:
        // The user has just sent or closed the message in their own mail program: nothing more to say.
        break;
    }
}

// Without a mail program the user can still attach the picture frame by hand.
void ConfigurationTool::offerToSave(const String& reason) {
    String question;
    question.format("%s\n\nSave the picture frame as a file instead, to attach it to a message yourself?",
                    reason.getText());
    if (!_view.askYesNo(question, String("Couldn't send picture frame!"))) {
        return;
    }
    String fileName;
    MailMessage::attachmentFileName(_library.currentInstance->getComment(), fileName);
    String path;
    if (!_view.choosePictureFrameFile(fileName, path)) {
        return;
    }
    String errorMessage;
    if (!_view.savePictureFrame(path, errorMessage)) {
        _view.showError(errorMessage, String("Couldn't save picture frame!"));
        return;
    }
    String saved;
    saved.format("The picture frame is saved as %s.\n\nAttach the file to a message. Once Zintaro is installed, "
                 "a double click on the file installs the picture frame.",
                 path.getText());
    _view.showInformation(saved, String("Picture frame saved"));
}

// ---- the loop and its end ----

void ConfigurationTool::done() {
    if (_library.currentTexture && _cropper) {
        keepChangedCrop();
    } else if (_cropper) {
        _cropper->flush();
    }
}

void ConfigurationTool::pollTrackbars() {
    PictureFrameDescription* current = _library.currentInstance;
    if (current) {
        current->setFrequency(_view.getTrackbarPosition(IDC_FREQUENCY));
        current->setTime(_view.getTrackbarPosition(IDC_PLAY_TIME));
    } else {
        _view.setTrackbarPosition(IDC_FREQUENCY, DEFAULT_POSITION);
        _view.setTrackbarPosition(IDC_PLAY_TIME, DEFAULT_POSITION);
    }
}

String ConfigurationTool::failedSaveText(const SaveResult& result) {
    String text;
    text.format("Your changes to your picture frames could not be saved: %s.\n\n"
                "Try Again saves once more, Cancel goes back to the configuration tool with your changes, and "
                "Continue closes it without saving them.",
                saveFailureText(result).getText());
    return text;
}

bool ConfigurationTool::finish(const std::function<SaveResult()>& save) {
    for (;;) {
        const SaveResult saved = save();
        if (saved || _library.isReadOnly()) {
            return true;
        }
        switch (_view.askAfterFailedSave(failedSaveText(saved), String("Zintaro couldn't save"))) {
        case SaveAnswer::TryAgain:
            continue;
        case SaveAnswer::BackToTool:
            return false;
        case SaveAnswer::LeaveUnsaved:
            Util::printf("The user left without saving\n");
            return true;
        }
    }
}

void ConfigurationTool::storeDescriptions() {
    keepTyped(_view, IDC_FRAME_DESCRIPTION, _library.currentInstance);
    keepTyped(_view, IDC_PICTURE_DESCRIPTION, _library.currentTexture);
}

} // namespace kw::wv
