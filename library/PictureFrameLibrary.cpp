#include "library/PictureFrameLibrary.h"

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

#include <cerrno>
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

// Only a parse error stops loading; a file that cannot be read (no "instances.cfg" yet) is logged by the parser
// and skipped.
bool parseInto(ConfigurationParser& parser, const char* fileName, Library& library) {
    if (parser.parse(fileName, &library.classes, &library.instances, &library.textures)) {
        return true;
    }
    if (parser.getParseError().getLength() == 0) {
        return true;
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
bool isBlank(const char* fileName) {
    std::ifstream in(fileName, std::ios::binary);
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
bool isReadable(const char* fileName, bool pictures) {
    if (!pictures || (String(fileName) != InstancesFile && String(fileName) != TexturesFile) || !isBlank(fileName)) {
        return true;
    }
    Util::printf("The library file \"%s\" is blank beside the library's pictures; it is taken as unreadable\n",
                 fileName);
    return false;
}

void enterWorkingDirectory(const Library& library) {
    if (library.workingDirectory.getLength() > 0) {
        std::error_code ignored;
        std::filesystem::current_path(Path(library.workingDirectory).getText(), ignored);
    }
}

// The kept name never ends in ".cfg", so the next start does not take the unreadable file for a class file.
bool keepAside(const char* fileName) {
    if (!Util::exists(Path(fileName))) {
        return true;
    }
    for (int attempt = 1; attempt <= KeepAsideAttempts; ++attempt) {
        String kept;
        if (attempt == 1) {
            kept.format("%s.unreadable", fileName);
        } else {
            kept.format("%s.unreadable%d", fileName, attempt);
        }
        if (Util::exists(Path(kept))) {
            continue;
        }
        std::error_code error;
        std::filesystem::rename(fileName, kept.getText(), error);
        if (error) {
            break;
        }
        Util::printf("Kept the unreadable \"%s\" as \"%s\"\n", fileName, kept.getText());
        return true;
    }
    Util::printf("Couldn't keep the unreadable \"%s\"; it is not overwritten\n", fileName);
    return false;
}

// "None", or the first of "None 2", "None 3", ... that no picture of the library carries yet.
String freeComment(const HashTable<TextureDescription*>& textures) {
    const std::vector<TextureDescription*> all = valuesOf(textures);
    auto taken = [&all](const String& comment) {
        for (TextureDescription* texture : all) {
            if (texture->getComment() == comment) {
                return true;
            }
        }
        return false;
    };
    String comment("None");
    for (int n = 2; taken(comment); ++n) {
        comment.format("%s %d", "None", n);
    }
    return comment;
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
bool extractPicture(ArchiveReader& archive, const Path& file, SystemServices& system, int& writeError) {
    if (!archive.extractFile("texture", file.getText())) {
        writeError = archive.getWriteError();
        return false;
    }
    if (!system.flushFile(file.getString())) {
        writeError = errno != 0 ? errno : EIO;
        Util::printf("Couldn't write %s\n", file.getText());
        return false;
    }
    return true;
}

// The files an installation extracts into the library: the instance text goes when the installation is over, the
// pictures too unless it succeeded, so that an unusable archive leaves the library as it was.
class ExtractedFiles {
public:
    ExtractedFiles() = default;
    ExtractedFiles(const ExtractedFiles&) = delete;
    ExtractedFiles& operator=(const ExtractedFiles&) = delete;
    ~ExtractedFiles() {
        Util::deleteFile(Path("instance"));
        for (size_t i = 0; !_kept && i < _pictures.size(); ++i) {
            Util::deleteFile(Path(_pictures[i]));
        }
    }
    void addPicture(const String& file) { _pictures.push_back(file); }
    void keepPictures() { _kept = true; }

private:
    std::vector<String> _pictures;
    bool _kept = false;
};

// The extracted "instance" file's first picture frame; null (logged) when it holds none or does not parse. Its
// class need not be installed yet; one that is makes the picture frame a copy of it.
PictureFrameDescription* parseReceivedInstance(Library& library, const String& file, InstallOutcome& failure) {
    ConfigurationParser parser;
    HashTable<PictureFrameDescription*> local;
    parser.setAllowMissingClass(true);
    bool parsed = parser.parse("instance", &library.classes, &local, &library.textures);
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
    int writeError = 0;
    extracted.addPicture(textureName);
    if (archive.getFile("texture") == nullptr) {
        failure = archiveFailure(archive, file);
        return nullptr;
    }
    if (!extractPicture(archive, Path(textureName), system, writeError)) {
        failure = InstallOutcome::failed(writeFailure(writeError), file);
        return nullptr;
    }
    if (!freeImageFile(library, imageFile)) {
        failure = InstallOutcome::failed(InstallReason::LibraryFull, file);
        return nullptr;
    }
    extracted.addPicture(imageFile);
    if (!extractPicture(archive, Path(imageFile), system, writeError)) {
        failure = InstallOutcome::failed(writeFailure(writeError), file);
        return nullptr;
    }
    return parseReceivedInstance(library, file, failure);
}

// Enters the new picture and the renamed instance into the tables and lists; false (with nothing of either
// left in them) when a name is taken after all.
bool adopt(Library& library, PictureFrameDescription* instance, TextureDescription* texture,
           const String& instanceName) {
    if (!library.textures.put(tableKey(texture->getName()), texture)) {
        Util::printf("Couldn't add texture \"%s\"\n", texture->getName().getText());
        delete texture;
        delete instance;
        return false;
    }
    library.textureList.append(texture);
    instance->setMaterialTexture(String(FaceMaterial), texture->getName());
    instance->setName(instanceName);
    if (!library.instances.put(tableKey(instance->getName()), instance)) {
        Util::printf("Couldn't add instance \"%s\"\n", instance->getName().getText());
        library.textures.remove(&texture->getName());
        library.textureList.removeValue(texture);
        delete texture;
        delete instance;
        return false;
    }
    library.instanceList.append(instance);
    return true;
}

} // namespace

Library::~Library() {
    deleteValues(instances);
    deleteValues(classes);
    deleteValues(textures);
}

bool loadPictureFrames(Library& library) {
    FileServices fileServices;
    finishCommittedSave(fileServices);
    Dar<Path*> entries;
    Util::listDirectory(Path("."), entries);
    bool pictures = false;
    for (int i = 0; i < entries.getCount(); ++i) {
        pictures = pictures || isTextureFileName(entries[i]->getString());
    }
    ConfigurationParser parser;
    bool complete = true;
    // A damaged file is named and left out; the rest of the library is still read and shown.
    auto read = [&](const char* name) {
        if (!isReadable(name, pictures) || !parseInto(parser, name, library)) {
            Util::printf("The library file \"%s\" is damaged; the rest of the library is read without it\n", name);
            library.damagedFiles.push_back(String(name));
            complete = false;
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
    for (TextureDescription* texture : valuesOf(library.textures)) {
        library.textureList.append(texture);
    }
    for (PictureFrameDescription* instance : valuesOf(library.instances)) {
        library.instanceList.append(instance);
    }
    library.keepAsideBeforeSave = library.keepAsideBeforeSave || !complete;
    return complete;
}

std::string encipheredText(const std::function<void(std::ostream&)>& writeBlocks) {
    std::ostringstream bytes(std::ios::out | std::ios::binary);
    EncipheredFile::write(bytes, writeBlocks);
    return bytes.str();
}

bool saveDescriptions(Library& library, SystemServices& system) {
    enterWorkingDirectory(library);
    settleEarlierSave({InstancesFile, TexturesFile}, system);
    if (library.keepAsideBeforeSave) {
        bool kept = keepAside(InstancesFile);
        kept = keepAside(TexturesFile) && kept;
        library.keepAsideBeforeSave = !kept;
        // Either file alone would make a library of two saves.
        if (!kept) {
            return false;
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
    return commitLibraryFiles({{InstancesFile, instances}, {TexturesFile, textures}}, system);
}

InstallOutcome installArchive(Library& library, const String& file, SystemServices& system) {
    ArchiveReader archive(file.getText());
    ExtractedFiles extracted;
    const ArchiveReader::File* entry = archive.getFile("instance");
    if (entry == nullptr || entry->size > MaxInstanceBytes) {
        return archiveFailure(archive, file);
    }
    if (!archive.extractFile("instance")) {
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
    texture->setComment(freeComment(library.textures));
    texture->setSource(imageFile);
    texture->setCrop(0, 0, 255, 255);
    if (!adopt(library, instance, texture, instanceName)) {
        return InstallOutcome::failed(InstallReason::LibraryFull, file);
    }
    extracted.keepPictures();
    return InstallOutcome::installed();
}

InstallResult runInstallation(Library& library, const String& file, SystemServices& system) {
    InstallOutcome outcome = installArchive(library, file, system);
    if (outcome.result == InstallResult::ClassMissing) {
        Util::printf("Installing \"%s\": the picture frame class \"%s\" is missing\n", file.getText(),
                     outcome.detail.getText());
        askAboutMissingClass(outcome.detail, String(ZT_DOWNLOAD_PAGE), system);
        return outcome.result;
    }
    if (outcome.result == InstallResult::Installed) {
        library.currentIndex = library.instanceList.getCount() - 1;
        saveDescriptions(library, system);
        saveSettings(library, system);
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

bool freeImageFile(const Library& library, String& imageFile) {
    String imageDirectory;
    imageDirectory.format("%s\\images", library.workingDirectory.getText());
    if (!Util::makeDirectories(Path(imageDirectory), true)) {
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
            system.openInBrowser(system.getGuideAddress());
        }
        return;
    }
    String question;
    question.format("You don't have the picture frame \"%s\" needed\nWould you like to go get it?",
                    className.getText());
    if (system.askYesNo(question, String("Missing Picture Frame"))) {
        system.openInBrowser(downloadAddress(downloadPage, className));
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
