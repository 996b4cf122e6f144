// The configuration tool's picture commands: choosing, adding, deleting and re-cropping the user's pictures, and
// the picture on the current picture frame's face.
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
#include "config_tool/ConfigurationControls.h"

namespace kw::wv {

namespace {

const char* const ReadOnlyNotice = "You can't edit the picture because you don't have the original";

template <typename T>
int positionOf(const Dar<T*>& list, const T* entry) {
    for (int i = 0; i < list.getCount(); ++i) {
        if (list[i] == entry) {
            return i;
        }
    }
    return -1;
}

} // namespace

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
    keepTyped(IDC_PICTURE_DESCRIPTION, current);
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
        String failure;
        if (!(decoded ? _cropper->show(source, *decoded, failure) : _cropper->load(source, failure))) {
            tellPictureUnreadable(failure);
        }
        _cropper->setEditable(true);
        _cropper->setCrop(texture->getX1(), texture->getY1(), texture->getX2(), texture->getY2());
        _cropper->flush();
        _view.setItemText(IDC_PICTURE_NOTICE, String(""));
    } else {
        Util::printf("using texture file \"%s\"\n", texture->getName().getText());
        String failure;
        if (!_cropper->load(libraryFile(texture->getName()), failure)) {
            tellPictureUnreadable(failure);
        }
        _cropper->setEditable(false);
        _cropper->setCrop(0, 0, TextureSide - 1, TextureSide - 1);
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
    if (!photograph.decode(chosen.getText(), TextureSide, TextureSide, _decoder)) {
        _view.showInformation(photograph.failureText(split ? file.getText() : chosen.getText()), String("Ooops"));
        return;
    }
    String source;
    // A photograph keeps its bytes and its orientation tag, which every decoding here applies, so the crop is in
    // upright pixels whichever copy is opened; another kind of picture is kept as the JPEG of what was decoded.
    // The library's own copy or nothing: a picture that names a file outside the library breaks when the user
    // moves it.
    const Image* whole = photograph.isWhole() ? &photograph.getSource() : nullptr;
    const FileResult copied = keepSourceCopy(_library, _files, chosen, whole, source);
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
    texture->setComment(commentByPlace(_library.textureList.getCount()));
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

void ConfigurationTool::tellPictureUnreadable(const String& why) {
    _view.showInformation(why, String("Can't load image!"));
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
    Image* fitted = fitTexture(*image, TextureSide, made);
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

} // namespace kw::wv
