// Installing a received picture frame archive: its picture and instance taken in under fresh names, its class
// when the library lacks it, saved before the user is told, and the question about a class that is missing.
#include "library/PictureFrameLibrary.h"

#include "library/FileServices.h"
#include "library/LibraryEdits.h"
#include "library/Settings.h"
#include "library/SystemServices.h"
#include "library/TravellingClass.h"
#include "archive/ArchiveReader.h"
#include "description/ConfigurationParser.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/PercentEncoding.h"
#include "foundation/Util.h"

#include "BuildSettings.h"

#include <vector>

namespace kw::wv {

namespace {

// The first instance of the archive's file, which the library adopts; the local table lets go of every one.
PictureFrameDescription* takeFirstInstance(HashTable<PictureFrameDescription*>& local) {
    std::vector<PictureFrameDescription*> all = valuesOf(local);
    local.clear();
    if (all.empty()) {
        return nullptr;
    }
    for (size_t i = 1; i < all.size(); ++i) {
        delete all[i];
    }
    return all[0];
}

// A received picture is on the disk before the library's files name it.
bool extractPicture(ArchiveReader& archive, const Path& file, SystemServices& system, InstallReason& failure) {
    if (!archive.extractFile("texture", file.getText())) {
        failure = writeFailure(fileFaultOf(archive.getWriteError()));
        return false;
    }
    const FileResult flushed = system.flushFile(file.getString());
    if (!flushed) {
        failure = writeFailure(flushed.fault);
        Util::printf("Couldn't write %s\n", file.getText());
        return false;
    }
    return true;
}

// The files an installation extracts into the library: the instance text goes when the installation is over, the
// pictures too unless it succeeded, so that an unusable archive leaves the library as it was.
class ExtractedFiles {
public:
    explicit ExtractedFiles(const String& instance) : _instance(instance) {}
    ExtractedFiles(const ExtractedFiles&) = delete;
    ExtractedFiles& operator=(const ExtractedFiles&) = delete;
    ~ExtractedFiles() {
        Util::deleteFile(Path(_instance));
        for (size_t i = 0; !_kept && i < _pictures.size(); ++i) {
            Util::deleteFile(Path(_pictures[i]));
        }
    }
    void addPicture(const String& file) { _pictures.push_back(file); }
    void keepPictures() { _kept = true; }

private:
    String _instance;
    std::vector<String> _pictures;
    bool _kept = false;
};

// The extracted "instance" file's first picture frame; null (logged) when it holds none or does not parse. Its
// class need not be installed yet; one that is makes the picture frame a copy of it.
PictureFrameDescription* parseReceivedInstance(Library& library, const String& file, InstallOutcome& failure) {
    ConfigurationParser parser;
    HashTable<PictureFrameDescription*> local;
    parser.setAllowMissingClass(true);
    bool parsed = parser.parse(Path(inLibrary(library, "instance")).getText(), &library.classes, &local,
                               &library.textures, "instance");
    parser.setAllowMissingClass(false);
    Util::printf("instances.getCount() = %d\n", local.getCount());
    PictureFrameDescription* instance = takeFirstInstance(local);
    failure = InstallOutcome::failed(InstallReason::NoPictureFrame, file);
    if (!parsed) {
        Util::printf("parse error \"%s\"\n", parser.getParseError().getText());
        delete instance;
        return nullptr;
    }
    if (instance == nullptr) {
        Util::printf("The archive holds no picture frame\n");
    }
    return instance;
}

// The reason an archive that cannot be used gives: the file, or the archive itself, or its picture frame.
InstallOutcome archiveFailure(const ArchiveReader& archive, const String& file) {
    switch (archive.getStatus()) {
    case Archive::Status::Unreadable:
    case Archive::Status::NotOpened:
        return InstallOutcome::failed(InstallReason::Unreadable, file);
    case Archive::Status::NotAnArchive:
        return InstallOutcome::failed(InstallReason::NotAnArchive, file);
    case Archive::Status::CutShort:
        return InstallOutcome::failed(InstallReason::CutShort, file);
    case Archive::Status::Opened:
        break;
    }
    return InstallOutcome::failed(InstallReason::NoPictureFrame, file);
}

// An instance text larger than this is no picture frame description.
const uint32_t MaxInstanceBytes = 64u << 10;

// Extracts the two entries and parses the instance; null (logged, with the reason in failure) when any of it
// fails.
PictureFrameDescription* readReceivedInstance(Library& library, ArchiveReader& archive, const String& file,
                                              const String& textureName, String& imageFile,
                                              ExtractedFiles& extracted, SystemServices& system,
                                              InstallOutcome& failure) {
    InstallReason unwritten = InstallReason::None;
    const String texturePath = inLibrary(library, textureName.getText());
    extracted.addPicture(texturePath);
    if (archive.getFile("texture") == nullptr) {
        failure = archiveFailure(archive, file);
        return nullptr;
    }
    if (!extractPicture(archive, Path(texturePath), system, unwritten)) {
        failure = InstallOutcome::failed(unwritten, file);
        return nullptr;
    }
    if (!freeImageFile(library, system, imageFile)) {
        failure = InstallOutcome::failed(InstallReason::LibraryFull, file);
        return nullptr;
    }
    extracted.addPicture(imageFile);
    if (!extractPicture(archive, Path(imageFile), system, unwritten)) {
        failure = InstallOutcome::failed(unwritten, file);
        return nullptr;
    }
    return parseReceivedInstance(library, file, failure);
}

// Enters the new picture and the renamed instance into the tables and lists; false (with nothing of either
// left in them) when a name is taken after all.
bool adopt(Library& library, PictureFrameDescription* instance, TextureDescription* texture,
           const String& instanceName) {
    if (!addPicture(library, texture)) {
        Util::printf("Couldn't add texture \"%s\"\n", texture->getName().getText());
        delete texture;
        delete instance;
        return false;
    }
    wearOnFace(*instance, *texture);
    instance->setName(instanceName);
    if (!addPictureFrame(library, instance)) {
        Util::printf("Couldn't add instance \"%s\"\n", instance->getName().getText());
        removePicture(library, texture, Removal::TakenBack);
        delete instance;
        return false;
    }
    return true;
}

// Takes the picture frame an installation just added (the last one) out of the tables and lists again, with its
// picture and that picture's files, when the library with it could not be saved. A class that came with it stays:
// it is whole, and the next start reads it like any other.
void takeBackInstalled(Library& library) {
    PictureFrameDescription* instance = library.instanceList[library.instanceList.getCount() - 1];
    String face;
    instance->getMaterialTexture(String(FaceMaterial), face);
    removePictureFrame(library, instance, Removal::TakenBack);
    TextureDescription* texture = nullptr;
    if (face.getLength() > 0 && library.textures.get(&face, texture)) {
        Util::deleteFile(Path(inLibrary(library, texture->getName().getText())));
        Util::deleteFile(Path(texture->getSource()));
        removePicture(library, texture, Removal::TakenBack);
    }
}

// Saves the library with the installed picture frame; only once it is on the disk is the picture frame the
// current one, in the settings too, so that the configuration tool and the next screensaver start open on it.
InstallOutcome keepInstalled(Library& library, SystemServices& system) {
    const SaveResult saved = saveDescriptions(library, system);
    if (!saved && !saved.committed) {
        takeBackInstalled(library);
        return savedOutcome(saved);
    }
    // Past the commit point the library with the new picture frame is on the disk; its pictures must stay.
    library.currentIndex = library.instanceList.getCount() - 1;
    saveSettings(library, system);
    return InstallOutcome::installed();
}

} // namespace

InstallOutcome installArchive(Library& library, const String& file, SystemServices& system) {
    ArchiveReader archive(file.getText());
    const String instancePath = inLibrary(library, "instance");
    ExtractedFiles extracted(instancePath);
    const ArchiveReader::File* entry = archive.getFile("instance");
    if (entry == nullptr || entry->size > MaxInstanceBytes) {
        return archiveFailure(archive, file);
    }
    if (!archive.extractFile("instance", Path(instancePath).getText())) {
        return InstallOutcome::failed(writeFailure(fileFaultOf(archive.getWriteError())), file);
    }
    String textureName;
    if (!freeTextureName(library, textureName)) {
        Util::printf("Couldn't find a free texture name\n");
        return InstallOutcome::failed(InstallReason::LibraryFull, file);
    }
    String imageFile;
    InstallOutcome failure;
    PictureFrameDescription* instance =
        readReceivedInstance(library, archive, file, textureName, imageFile, extracted, system, failure);
    if (instance == nullptr) {
        return failure;
    }
    if (!library.classes.containsKey(&instance->getClassName())) {
        InstallOutcome received = installReceivedClass(library, archive, instance->getClassName(), system);
        delete instance;
        if (received.result != InstallResult::Installed) {
            return received;
        }
        // Read again, the picture frame starts as a copy of the class that came with it.
        instance = parseReceivedInstance(library, file, failure);
        if (instance == nullptr) {
            return failure;
        }
    }
    String instanceName;
    if (!freeName(library.instances, "inst%04d", instanceName)) {
        Util::printf("Couldn't find a free instance name\n");
        delete instance;
        return InstallOutcome::failed(InstallReason::LibraryFull, file);
    }
    auto* texture = new TextureDescription();
    texture->setName(textureName);
    texture->setComment(freePictureComment(library));
    texture->setSource(imageFile);
    texture->setCrop(0, 0, TextureSide - 1, TextureSide - 1);
    if (!adopt(library, instance, texture, instanceName)) {
        return InstallOutcome::failed(InstallReason::LibraryFull, file);
    }
    extracted.keepPictures();
    return InstallOutcome::installed();
}

InstallResult runInstallation(Library& library, const String& file, SystemServices& system) {
    InstallOutcome outcome;
    if (library.isReadOnly()) {
        Util::printf("The library was not read whole; nothing is installed into it\n");
        outcome = InstallOutcome::failed(InstallReason::LibraryNotRead, file, library.readOnlyReason);
    } else {
        outcome = installArchive(library, file, system);
    }
    if (outcome.result == InstallResult::ClassMissing) {
        Util::printf("Installing \"%s\": the picture frame class \"%s\" is missing\n", file.getText(),
                     outcome.detail.getText());
        askAboutMissingClass(outcome.detail, String(ZT_DOWNLOAD_PAGE), system);
        return outcome.result;
    }
    if (outcome.result == InstallResult::Installed) {
        outcome = keepInstalled(library, system);
    }
    const String message = installMessage(outcome, library.workingDirectory);
    Util::printf("Installing \"%s\": %s\n", file.getText(), message.getText());
    system.showInformation(message, String("Zintaro"));
    return outcome.result;
}

void askAboutMissingClass(const String& className, const String& downloadPage, SystemServices& system) {
    if (downloadPage.getLength() == 0) {
        if (system.askYesNo(missingClassText(className), String("Missing Picture Frame"))) {
            openInBrowser(system, system.getGuideAddress());
        }
        return;
    }
    String question;
    question.format("You don't have the picture frame \"%s\" needed\nWould you like to go get it?",
                    className.getText());
    if (system.askYesNo(question, String("Missing Picture Frame"))) {
        openInBrowser(system, downloadAddress(downloadPage, className));
    }
}

String downloadAddress(const String& downloadPage, const String& className) {
    String address(downloadPage);
    appendPercentEncoded(address, className, "-._~", '_');
    return address;
}

} // namespace kw::wv
