#include "library/PictureFrameLibrary.h"

#include "library/FileServices.h"
#include "library/LibraryEdits.h"
#include "library/LibraryCommit.h"
#include "library/SystemServices.h"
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

// The library's folder for loading: the current directory when the record names none.
String folderOf(const Library& library) {
    return library.workingDirectory.getLength() > 0 ? library.workingDirectory : String(".");
}

// A file of the library's folder by its bare name.
String inLibrary(const Library& library, const char* name) {
    String path;
    path.format("%s/%s", folderOf(library).getText(), name);
    return path;
}

// A file that is not there yet is skipped (the parser logs that it cannot read it); one that exists is read first,
// waiting for a program that holds it for a moment, and one that stays unreadable stops loading and keeps the
// library's files from being saved over. Only a parse error beyond that stops loading the old way.
bool parseInto(ConfigurationParser& parser, const char* fileName, Library& library, FileServices& files) {
    const String path = inLibrary(library, fileName);
    const bool exists = Util::exists(Path(path));
    std::string bytes;
    const FileResult read =
        exists ? files.retrying([&] { return files.readFile(path, bytes); }) : FileResult(FileFault::Missing);
    switch (libraryFileAction(exists, read.fault)) {
    case LibraryFileAction::Absent:
        Util::printf("ConfigurationParser couldn't read file \"%s\"\n", fileName);
        return true;
    case LibraryFileAction::KeepUnread:
        Util::printf("Couldn't read the library file \"%s\"; nothing is saved over it\n", fileName);
        library.readOnlyReason = unreadableLibraryText(String(fileName), read.fault);
        return false;
    case LibraryFileAction::Read:
        break;
    }
    if (parser.parse(Path(path).getText(), &library.classes, &library.instances, &library.textures, fileName)) {
        return true;
    }
    if (parser.getParseError().getLength() == 0) {
        // It was read a moment ago: whatever took it away since, it is not a library without it.
        library.readOnlyReason = unreadableLibraryText(String(fileName), FileFault::Other);
        return false;
    }
    Util::printf("Couldn't parse configuration file \"%s\"\n", parser.getParseError().getText());
    return false;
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

void offerDownload(const String& className, SystemServices& system) {
    if (!system.askYesNo(String("You don't have the picture frame needed\nWould you like to go get it?"),
                         String("Missing Picture Frame"))) {
        return;
    }
    openInBrowser(system, downloadAddress(className));
}

// A received picture is on the disk before the library's files name it.
bool extractPicture(ArchiveReader& archive, const Path& file, SystemServices& system) {
    if (!archive.extractFile("texture", file.getText())) {
        return false;
    }
    if (!system.flushFile(file.getString())) {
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

// Extracts the two entries and parses the instance; null (logged) when any of it fails.
PictureFrameDescription* readReceivedInstance(Library& library, ArchiveReader& archive, const String& textureName,
                                              String& imageFile, ExtractedFiles& extracted, SystemServices& system) {
    const String texturePath = inLibrary(library, textureName.getText());
    extracted.addPicture(texturePath);
    if (!extractPicture(archive, Path(texturePath), system)) {
        return nullptr;
    }
    if (!freeImageFile(library, system, imageFile)) {
        return nullptr;
    }
    extracted.addPicture(imageFile);
    if (!extractPicture(archive, Path(imageFile), system)) {
        return nullptr;
    }
    ConfigurationParser parser;
    HashTable<PictureFrameDescription*> local;
    parser.setAllowMissingClass(true);
    bool parsed = parser.parse(Path(inLibrary(library, "instance")).getText(), &library.classes, &local,
                               &library.textures, "instance");
    parser.setAllowMissingClass(false);
    Util::printf("instances.getCount() = %d\n", local.getCount());
    PictureFrameDescription* instance = takeFirstInstance(local);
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
    const String folder = folderOf(library);
    finishCommittedSave(folder, files);
    Dar<Path*> entries;
    Util::listDirectory(Path(folder), entries);
    bool pictures = false;
    for (int i = 0; i < entries.getCount(); ++i) {
        pictures = pictures || isTextureFileName(entries[i]->getString());
    }
    ConfigurationParser parser;
    bool complete = true;
    for (int i = 0; i < entries.getCount(); ++i) {
        const String& name = entries[i]->getString();
        if (complete && isClassFileName(name)) {
            complete = isReadable(library, name.getText(), pictures) && parseInto(parser, name.getText(), library, files);
        }
        delete entries[i];
    }
    if (complete) {
        complete = isReadable(library, InstancesFile, pictures) && parseInto(parser, InstancesFile, library, files);
    }
    if (complete) {
        for (TextureDescription* texture : valuesOf(library.textures)) {
            library.textureList.append(texture);
        }
        for (PictureFrameDescription* instance : valuesOf(library.instances)) {
            library.instanceList.append(instance);
        }
        library.frameFloor = library.instanceList.getCount();
        library.pictureFloor = library.textures.getCount();
    }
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

InstallResult installArchive(Library& library, const String& file, SystemServices& system) {
    ArchiveReader archive(file.getText());
    const String instancePath = inLibrary(library, "instance");
    ExtractedFiles extracted(instancePath);
    if (!archive.extractFile("instance", Path(instancePath).getText())) {
        return InstallResult::NotInstalled;
    }
    String textureName;
    if (!freeTextureName(library, textureName)) {
        Util::printf("Couldn't find a free texture name\n");
        return InstallResult::NotInstalled;
    }
    String imageFile;
    PictureFrameDescription* instance =
        readReceivedInstance(library, archive, textureName, imageFile, extracted, system);
    if (instance == nullptr) {
        return InstallResult::NotInstalled;
    }
    if (!library.classes.containsKey(&instance->getClassName())) {
        offerDownload(instance->getClassName(), system);
        delete instance;
        return InstallResult::ClassMissing;
    }
    String instanceName;
    if (!freeName(library.instances, "inst%04d", instanceName)) {
        Util::printf("Couldn't find a free instance name\n");
        delete instance;
        return InstallResult::NotInstalled;
    }
    auto* texture = new TextureDescription();
    texture->setName(textureName);
    texture->setComment(freePictureComment(library));
    texture->setSource(imageFile);
    texture->setCrop(0, 0, TextureSide - 1, TextureSide - 1);
    if (!adopt(library, instance, texture, instanceName)) {
        return InstallResult::NotInstalled;
    }
    extracted.keepPictures();
    return InstallResult::Installed;
}

namespace {

// Takes the picture frame an installation just added (the last one) out of the tables and lists again, with its
// picture and that picture's files, when the library with it could not be saved.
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

void tellNotInstalled(const String& why, SystemServices& system) {
    // The first line is the one it always was; the reason follows.
    String text("Zintaro picture frame was not installed");
    if (why.getLength() > 0) {
        text.format("Zintaro picture frame was not installed\n\nYour picture frames could not be saved with it: %s.",
                    why.getText());
    }
    system.showInformation(text, String("Zintaro"));
}

} // namespace

InstallResult runInstallation(Library& library, const String& file, SystemServices& system) {
    if (library.isReadOnly()) {
        Util::printf("The library was not read whole; nothing is installed into it\n");
        String text;
        text.format("Zintaro picture frame was not installed\n\n%s", library.readOnlyReason.getText());
        system.showInformation(text, String("Zintaro"));
        return InstallResult::NotInstalled;
    }
    InstallResult result = installArchive(library, file, system);
    if (result == InstallResult::NotInstalled) {
        tellNotInstalled(String(), system);
        return result;
    }
    if (result == InstallResult::ClassMissing) {
        return result;
    }
    const SaveResult saved = saveDescriptions(library, system);
    if (!saved) {
        takeBackInstalled(library);
        tellNotInstalled(saveFailureText(saved), system);
        return InstallResult::NotInstalled;
    }
    system.showInformation(String("Zintaro picture frame was successfully installed"), String("Zintaro"));
    library.currentIndex = library.instanceList.getCount() - 1;
    return result;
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

String downloadAddress(const String& className) {
    String address(ZT_DOWNLOAD_SERVER "download.php?_pictureFrame=");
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
