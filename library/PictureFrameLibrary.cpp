#include "library/PictureFrameLibrary.h"

#include "library/FileServices.h"
#include "library/LibraryEdits.h"
#include "library/LibraryCommit.h"
#include "library/Settings.h"
#include "library/SystemServices.h"
#include "library/TravellingClass.h"
#include "archive/ArchiveReader.h"
#include "archive/EncipheredFile.h"
#include "description/ConfigurationParser.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/Dar.h"
#include "foundation/PercentEncoding.h"
#include "foundation/Util.h"

#include "BuildSettings.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace kw::wv {

namespace {

const int ImageAttempts = 100;
const int OrderedImageAttempts = 90;
const int KeepAsideAttempts = 100;
// The user's part of the library, the files a save writes.
const char* const InstancesFile = "instances.cfg";
const char* const TexturesFile = "textures.cfg";

template <typename T>
std::vector<T*> valuesOf(const HashTable<T*>& table) {
    std::vector<T*> values;
    T* value = nullptr;
    for (auto it = table.getIterator(); it.getValue(value); it.next()) {
        values.push_back(value);
    }
    return values;
}

// How one library file was read: parsed (or not there yet), read but damaged, or not read at all.
enum class FileRead { Parsed, Damaged, Unread };

// A file that is not there yet is skipped (the parser logs that it cannot read it); one that exists is read first,
// waiting for a program that holds it for a moment, and one that stays unreadable keeps the library's files from
// being saved over. One that was read but does not parse is damaged.
FileRead parseInto(ConfigurationParser& parser, const char* fileName, Library& library, FileServices& files) {
    const String path = inLibrary(library, fileName);
    const bool exists = Util::exists(Path(path));
    std::string bytes;
    const FileResult read =
        exists ? files.retrying([&] { return files.readFile(path, bytes); }) : FileResult(FileFault::Missing);
    switch (libraryFileAction(exists, read.fault)) {
    case LibraryFileAction::Absent:
        Util::printf("ConfigurationParser couldn't read file \"%s\"\n", fileName);
        return FileRead::Parsed;
    case LibraryFileAction::KeepUnread:
        Util::printf("Couldn't read the library file \"%s\"; nothing is saved over it\n", fileName);
        library.readOnlyReason = unreadableLibraryText(String(fileName), read.fault);
        return FileRead::Unread;
    case LibraryFileAction::Read:
        break;
    }
    if (parser.parse(Path(path).getText(), &library.classes, &library.instances, &library.textures, fileName)) {
        return FileRead::Parsed;
    }
    if (parser.getParseError().getLength() == 0) {
        // It was read a moment ago: whatever took it away since, it is not a library without it.
        library.readOnlyReason = unreadableLibraryText(String(fileName), FileFault::Other);
        return FileRead::Unread;
    }
    Util::printf("Couldn't parse configuration file \"%s\"\n", parser.getParseError().getText());
    return FileRead::Damaged;
}

bool isClassFileName(const String& name) {
    return name.endsWith(String(".cfg")) && name != InstancesFile;
}

// "tex" and four digits: a picture's texture file.
bool isTextureFileName(const String& name) {
    if (name.getLength() != 7 || !name.startsWith(String("tex"))) {
        return false;
    }
    for (int i = 3; i < 7; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
    }
    return true;
}

// Empty or only zeros: what a power cut leaves of a file whose bytes never reached the disk.
bool isBlank(const String& path) {
    std::ifstream in(Path(path).getText(), std::ios::binary);
    if (!in) {
        return false;
    }
    char c;
    while (in.get(c)) {
        if (c != 0) {
            return false;
        }
    }
    return true;
}

// A blank description file beside pictures is no library without picture frames but one that was lost: it is
// unreadable, and kept aside like one before the next save.
bool isReadable(const Library& library, const char* fileName, bool pictures) {
    if (!pictures || (String(fileName) != InstancesFile && String(fileName) != TexturesFile) ||
        !isBlank(inLibrary(library, fileName))) {
        return true;
    }
    Util::printf("The library file \"%s\" is blank beside the library's pictures; it is taken as unreadable\n",
                 fileName);
    return false;
}

// The kept name never ends in ".cfg", so the next start does not take the unreadable file for a class file.
bool keepAside(const Library& library, const char* fileName) {
    const String path = inLibrary(library, fileName);
    if (!Util::exists(Path(path))) {
        return true;
    }
    for (int attempt = 1; attempt <= KeepAsideAttempts; ++attempt) {
        String kept;
        if (attempt == 1) {
            kept.format("%s.unreadable", fileName);
        } else {
            kept.format("%s.unreadable%d", fileName, attempt);
        }
        if (Util::exists(Path(inLibrary(library, kept.getText())))) {
            continue;
        }
        std::error_code error;
        std::filesystem::rename(Path(path).getText(), Path(inLibrary(library, kept.getText())).getText(), error);
        if (error) {
            break;
        }
        Util::printf("Kept the unreadable \"%s\" as \"%s\"\n", fileName, kept.getText());
        return true;
    }
    Util::printf("Couldn't keep the unreadable \"%s\"; it is not overwritten\n", fileName);
    return false;
}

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
        failure = writeFailure(archive.getWriteError());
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

} // namespace

String inLibrary(const Library& library, const char* name) { return inFolder(library.workingDirectory, name); }

Library::~Library() {
    deleteValues(instances);
    deleteValues(classes);
    deleteValues(textures);
}

LibraryFileAction libraryFileAction(bool exists, FileFault readFault) {
    if (!exists) {
        return LibraryFileAction::Absent;
    }
    return readFault == FileFault::None ? LibraryFileAction::Read : LibraryFileAction::KeepUnread;
}

String unreadableLibraryText(const String& file, FileFault fault) {
    String why = faultText(fault, file);
    if (fault == FileFault::Other || fault == FileFault::Missing) {
        why.format("\"%s\" could not be read", file.getText());
    }
    const char* advice = "Start Zintaro again in a moment.";
    if (fault == FileFault::InUse) {
        advice = "A virus scanner or a backup usually lets go within a minute; start Zintaro again then.";
    } else if (fault == FileFault::Denied || fault == FileFault::ReadOnly) {
        advice = "Make sure that you may read and change the file, then start Zintaro again.";
    }
    String text;
    text.format("Zintaro couldn't read your picture frame library: %s.\n\nNothing is saved over your picture frames "
                "this time. %s",
                why.getText(), advice);
    return text;
}

bool loadPictureFrames(Library& library, FileServices& files) {
    const String& folder = library.workingDirectory;
    if (folder.getLength() == 0) {
        // Never the process's current directory, wherever that happens to be.
        Util::printf("The library has no folder; nothing is read\n");
        return false;
    }
    finishCommittedSave(folder, files);
    Dar<Path*> entries;
    Util::listDirectory(Path(folder), entries);
    bool pictures = false;
    for (int i = 0; i < entries.getCount(); ++i) {
        pictures = pictures || isTextureFileName(entries[i]->getString());
    }
    ConfigurationParser parser;
    // A file that was read but is damaged is named and left out, and the rest of the library is still read and
    // shown; one that could not be read at all stops loading, and nothing is saved over the library this run.
    bool unread = false;
    auto read = [&](const char* name) {
        if (unread) {
            return;
        }
        const FileRead result =
            isReadable(library, name, pictures) ? parseInto(parser, name, library, files) : FileRead::Damaged;
        if (result == FileRead::Unread) {
            unread = true;
        } else if (result == FileRead::Damaged) {
            Util::printf("The library file \"%s\" is damaged; the rest of the library is read without it\n", name);
            library.damagedFiles.push_back(String(name));
        }
    };
    for (int i = 0; i < entries.getCount(); ++i) {
        const String& name = entries[i]->getString();
        if (isClassFileName(name)) {
            read(name.getText());
        }
        delete entries[i];
    }
    read(InstancesFile);
    // What could not be read is not half shown: the run is read-only and the lists stay empty.
    if (!unread) {
        for (TextureDescription* texture : valuesOf(library.textures)) {
            library.textureList.append(texture);
        }
        for (PictureFrameDescription* instance : valuesOf(library.instances)) {
            library.instanceList.append(instance);
        }
        library.frameFloor = library.instanceList.getCount();
        library.pictureFloor = library.textures.getCount();
    }
    const bool complete = !unread && library.damagedFiles.empty();
    // A library that could not be read is not kept aside either: its files stay as they are.
    library.keepAsideBeforeSave = (library.keepAsideBeforeSave || !complete) && !library.isReadOnly();
    return complete;
}

std::string encipheredText(const std::function<void(std::ostream&)>& writeBlocks) {
    std::ostringstream bytes(std::ios::out | std::ios::binary);
    EncipheredFile::write(bytes, writeBlocks);
    return bytes.str();
}

SaveResult saveDescriptions(Library& library, FileServices& files) {
    if (library.isReadOnly()) {
        Util::printf("The library was not read whole; it is not saved\n");
        SaveResult refused = SaveResult::failed(FileFault::Other, InstancesFile);
        refused.refusal = library.readOnlyReason;
        return refused;
    }
    if (library.workingDirectory.getLength() == 0) {
        // Never the process's current directory, wherever that happens to be.
        Util::printf("The library has no folder; it is not saved\n");
        return SaveResult::failed(FileFault::Missing, InstancesFile);
    }
    if (library.instanceList.getCount() < library.frameFloor || library.textures.getCount() < library.pictureFloor) {
        Util::printf("The library would lose picture frames or pictures the user did not delete; it is not saved\n");
        SaveResult refused = SaveResult::failed(FileFault::Other, InstancesFile);
        refused.refusal = String("fewer picture frames or pictures would be saved than there are, and none was deleted");
        return refused;
    }
    const String& folder = library.workingDirectory;
    settleEarlierSave(folder, {InstancesFile, TexturesFile}, files);
    if (library.keepAsideBeforeSave) {
        bool kept = keepAside(library, InstancesFile);
        kept = keepAside(library, TexturesFile) && kept;
        library.keepAsideBeforeSave = !kept;
        // Either file alone would make a library of two saves.
        if (!kept) {
            return SaveResult::failed(FileFault::Other, InstancesFile);
        }
    }
    const std::string instances = encipheredText([&library](std::ostream& out) {
        for (int i = 0; i < library.instanceList.getCount(); ++i) {
            library.instanceList[i]->write(out);
        }
    });
    const std::string textures = encipheredText([&library](std::ostream& out) {
        for (TextureDescription* texture : valuesOf(library.textures)) {
            texture->write(out);
        }
    });
    const SaveResult saved = commitLibraryFiles(folder, {{InstancesFile, instances}, {TexturesFile, textures}}, files);
    if (saved) {
        library.frameFloor = library.instanceList.getCount();
        library.pictureFloor = library.textures.getCount();
    }
    return saved;
}

InstallOutcome installArchive(Library& library, const String& file, SystemServices& system) {
    ArchiveReader archive(file.getText());
    const String instancePath = inLibrary(library, "instance");
    ExtractedFiles extracted(instancePath);
    const ArchiveReader::File* entry = archive.getFile("instance");
    if (entry == nullptr || entry->size > MaxInstanceBytes) {
        return archiveFailure(archive, file);
    }
    if (!archive.extractFile("instance", Path(instancePath).getText())) {
        return InstallOutcome::failed(writeFailure(archive.getWriteError()), file);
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

namespace {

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

bool freeTextureName(const Library& library, String& name) {
    return freeName(library.textures, "tex%04d", name, [&library](const String& candidate) {
        Path file(library.workingDirectory);
        file.append(Path(candidate));
        return Util::exists(file);
    });
}

bool freeImageFile(const Library& library, FileServices& files, String& imageFile) {
    String imageDirectory;
    imageDirectory.format("%s\\images", library.workingDirectory.getText());
    if (!files.makeFolder(imageDirectory)) {
        Util::printf("Couldn't create image directory \"%s\"\n", imageDirectory.getText());
    }
    for (int attempt = 0; attempt < ImageAttempts; ++attempt) {
        int number = attempt < OrderedImageAttempts ? attempt : Util::random(100, 2000000000);
        imageFile.format("%s\\image%03d.jpg", imageDirectory.getText(), number);
        if (!Util::exists(Path(imageFile))) {
            return true;
        }
    }
    return false;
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

void releasePictureFrames(Library& library) {
    library.instanceList.setCount(0);
    deleteValues(library.instances);
    deleteValues(library.classes);
    library.currentInstance = nullptr;
}

} // namespace kw::wv
