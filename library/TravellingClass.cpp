/*
 * Packs the class of a picture frame into an outgoing archive, and installs a class that arrives
 * in one. Packing takes the names from classFiles, reads the files into memory and adds them under
 * ClassEntryPrefix. Installing goes through ReceivedClass: it collects and bounds the entries,
 * extracts the needed ones into a staging folder, parses and checks them there, moves them into
 * the library and parses the class file into the library's table. The order matters: the library's
 * own files stay untouched until the checks have passed, and the class file moves last. Both
 * directions hold names to isPlainName.
 */
#include "library/TravellingClass.h"

#include "library/FileServices.h"
#include "library/Library.h"
#include "library/LibraryFolder.h"
#include "animation/Animation.h"
#include "archive/ArchiveBuilder.h"
#include "archive/ArchiveReader.h"
#include "description/ConfigurationParser.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "figure/Bone.h"
#include "figure/MeshFileReader.h"
#include "figure/MotionFileReader.h"
#include "figure/SkeletonParser.h"
#include "foundation/Util.h"
#include "image/Image.h"
#include "image/JPEG.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace kw::wv {

namespace {

namespace fs = std::filesystem;

// Where a received class waits in the library's folder until every file of it has passed.
const char* const StagingFolder = "receiving";

std::string lowered(const std::string& text) {
    std::string result(text);
    for (char& c : result) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char above 127 can give.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

bool endsWithCfg(const std::string& name) {
    // A bare ".cfg" does not count: the name must have at least one character before the
    // extension.
    return name.size() > 4 && lowered(name.substr(name.size() - 4)) == ".cfg";
}

// Windows opens a device for these names, whatever their extension.
bool isDeviceName(const std::string& low) {
    // Only the part before the first dot counts, so "con.tar.gz" gives "con" and is caught like
    // "con" itself. The caller passes the name already in lower case.
    const std::string stem = low.substr(0, low.find('.'));
    static const char* const Devices[] = {"con", "prn", "aux", "nul", "clock$", "conin$", "conout$"};
    for (const char* device : Devices) {
        if (stem == device) {
            return true;
        }
    }
    // Covers com0 to com9 and lpt0 to lpt9. "com10" has five characters and passes.
    return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
           stem[3] >= '0' && stem[3] <= '9';
}

// A name that can only mean a file of the library's own folder on either system, and none of the user's own
// files.
bool isPlainName(const String& name) {
    const std::string n(name.getText());
    // The length counts the prefix as well, so that the whole entry name stays below 64
    // characters. Windows drops a dot or space at the end of a name, so "a.cfg." would open
    // "a.cfg" and slip past the comparisons by name.
    if (n.empty() || n.size() + std::string(ClassEntryPrefix).size() >= 64 || n.find("..") != std::string::npos ||
        n.back() == '.' || n.back() == ' ') {
        return false;
    }
    for (char c : n) {
        // Separators would lead out of the folder, and a colon names a drive or a stream on
        // Windows. Both kinds of slash are refused on either system, because an archive may travel
        // between them.
        if (std::string("/\\:*?\"<>|").find(c) != std::string::npos || static_cast<unsigned char>(c) < 32) {
            return false;
        }
    }
    // The reserved names are compared in lower case, because "Instance" and "instance" are the
    // same file on a file system that ignores case.
    const std::string low = lowered(n);
    return !isUserLibraryFile(name) && !isDeviceName(low) && low != "instance" && low != "library.commit" &&
           low != StagingFolder;
}

// Keeps the order of first appearance and drops empty names, so callers can pass optional fields
// without testing them.
void addOnce(std::vector<String>& names, const String& name) {
    if (name.getLength() > 0 && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
    }
}

std::vector<String> motionNames(const PictureFrameDescription& frameClass) {
    std::vector<String> names;
    const Dar<PictureFrameDescription::AnimationEntry>& animations = frameClass.getAnimations();
    for (int i = 0; i < animations.getCount(); ++i) {
        addOnce(names, animations[i].name);
    }
    // The preview animation may also be in the list above; addOnce then keeps a single name.
    addOnce(names, frameClass.getPreviewAnimation());
    return names;
}

std::vector<String> pictureNames(const PictureFrameDescription& frameClass) {
    std::vector<String> names;
    const Dar<PictureFrameDescription::MaterialTexture>& textures = frameClass.getMaterialTextures();
    for (int i = 0; i < textures.getCount(); ++i) {
        addOnce(names, textures[i].texture);
    }
    return names;
}

// The motions that are no entry of the class archive, and so files of their own.
std::vector<String> looseMotions(const PictureFrameDescription& frameClass, const std::string& archiveFile) {
    std::vector<String> loose;
    std::unique_ptr<ArchiveReader> archive;
    // Without a class archive, or when its file does not exist, the pointer stays null and every
    // motion counts as loose.
    if (frameClass.getArchive().getLength() > 0 && fs::exists(archiveFile)) {
        archive.reset(new ArchiveReader(archiveFile.c_str()));
    }
    for (const String& motion : motionNames(frameClass)) {
        if (archive == nullptr || archive->getFile(motion.getText()) == nullptr) {
            loose.push_back(motion);
        }
    }
    return loose;
}

std::string inFolder(const String& folder, const String& name) {
    return (fs::path(Path(folder).getText()) / name.getText()).string();
}

// An empty file is a success with empty bytes; false means that it could not be opened or that
// reading broke off.
bool readWhole(const std::string& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// What a received class brings: its entries by file name.
using Entries = std::map<std::string, const ArchiveReader::File*>;

// One installation from start to end: install() is called once, as it fills the entries and the
// list of files to move. The object keeps references to the library, the archive and the file
// services, and _entries points into the archive, so all of them must outlive it.
class ReceivedClass {
public:
    ReceivedClass(Library& library, ArchiveReader& archive, const String& className, FileServices& files)
        : _library(library), _archive(archive), _className(className), _files(files),
          _staging(Path(inLibrary(library, StagingFolder)).getText()) {}
    ~ReceivedClass() {
        // Runs on every way out of install(), so a refused or failed class leaves no staging
        // folder behind. An error is ignored because install() clears the folder again before it
        // uses it.
        std::error_code ignored;
        fs::remove_all(_staging, ignored);
    }

    InstallOutcome install();

private:
    InstallOutcome refuse(const String& why);
    InstallOutcome writeFailed(int error, const char* file);
    InstallOutcome writeFailed(FileFault fault, const char* file);
    bool collect(String& why);
    bool stage(const std::string& name, InstallOutcome& failure);
    PictureFrameDescription* parseClassText(String& why);
    bool checkFiles(const PictureFrameDescription& frameClass, String& why);
    bool checkMotions(const PictureFrameDescription& frameClass, String& why);
    bool alreadyThere(const std::string& name, bool& same);
    InstallOutcome moveIntoLibrary();
    std::string staged(const std::string& name) const { return (fs::path(_staging) / name).string(); }
    // The file of that name in the library's folder.
    std::string target(const std::string& name) const {
        return Path(inLibrary(_library, name.c_str())).getText();
    }

    Library& _library;
    ArchiveReader& _archive;
    String _className;
    FileServices& _files;
    std::string _staging;
    Entries _entries;
    std::string _classFile;
    // The files to install, the class file last, so that a class is only seen once all its files are there.
    std::vector<std::string> _installing;
};

// For a class that is itself unfit: the reason goes both to the log and into the outcome. Failures
// of the disk go through writeFailed instead, whose outcome names the kind of write failure.
InstallOutcome ReceivedClass::refuse(const String& why) {
    Util::printf("The picture frame class \"%s\" that came with the archive is not installed: %s\n",
                 _className.getText(), why.getText());
    return InstallOutcome::failed(InstallReason::ClassNotInstalled, _className, why);
}

// Takes an errno value, as extraction and folder creation report it; the other overload takes the
// fault that the file services have already classified.
InstallOutcome ReceivedClass::writeFailed(int error, const char* file) {
    Util::printf("Couldn't write \"%s\" of the class \"%s\" (%s)\n", file, _className.getText(), std::strerror(error));
    return InstallOutcome::failed(writeFailure(fileFaultOf(error)), _className);
}

InstallOutcome ReceivedClass::writeFailed(FileFault fault, const char* file) {
    Util::printf("Couldn't write \"%s\" of the class \"%s\" (%s)\n", file, _className.getText(),
                 faultText(fault, String(file)).getText());
    return InstallOutcome::failed(writeFailure(fault), _className);
}

// The class entries: a bounded number of plain names (no two the same in any case), bounded sizes, one class file.
bool ReceivedClass::collect(String& why) {
    const std::string prefix(ClassEntryPrefix);
    std::map<std::string, std::string> seen;
    uint64_t total = 0;
    int count = 0;
    bool bad = false;
    _archive.forEachFile([&](const ArchiveReader::File& file) {
        const std::string entry(file.name.getText());
        // After the first bad entry the rest are passed over, so the reason of that entry is kept.
        // Entries without the prefix are other contents of the archive and do not count.
        if (bad || entry.compare(0, prefix.size(), prefix) != 0) {
            return;
        }
        const std::string name = entry.substr(prefix.size());
        // The checks form one chain, and an entry is recorded only when it passes them all. The
        // name is checked before it is compared in lower case: "Oak.cfg" and "oak.CFG" count as
        // the same file, since they would overwrite each other on Windows. A size is added to the
        // total only after its own limit has passed, and the number of entries is bounded, so the
        // 64-bit sum cannot wrap.
        if (++count > MaxClassEntries) {
            why.format("it has more than %d files", MaxClassEntries);
        } else if (!isPlainName(String(name.c_str()))) {
            why.format("its file name \"%s\" is no plain file name", name.c_str());
        } else if (!seen.emplace(lowered(name), name).second) {
            why.format("it has the file \"%s\" twice", name.c_str());
        } else if (file.size > MaxClassEntryBytes || (endsWithCfg(name) && file.size > MaxClassFileBytes)) {
            why.format("its file \"%s\" is larger than %u bytes", name.c_str(),
                       endsWithCfg(name) ? MaxClassFileBytes : MaxClassEntryBytes);
        } else if ((total += file.size) > MaxClassBytes) {
            why.format("its files are larger than %u bytes together", MaxClassBytes);
        } else {
            _entries[name] = &file;
            if (endsWithCfg(name)) {
                // A second class file does not set bad, but the reason alone is enough to make
                // collect() fail at the end.
                if (!_classFile.empty()) {
                    why.setText("it has more than one class file");
                }
                _classFile = name;
            }
            return;
        }
        bad = true;
    });
    if (why.getLength() == 0 && _classFile.empty()) {
        why.setText("it has no class file");
    }
    return why.getLength() == 0;
}

bool ReceivedClass::stage(const std::string& name, InstallOutcome& failure) {
    // The entry name carries the prefix while the staged file does not. The name must be one that
    // collect() has accepted, because it becomes part of a path here.
    if (_archive.extractFile((std::string(ClassEntryPrefix) + name).c_str(), staged(name).c_str())) {
        return true;
    }
    failure = writeFailed(_archive.getWriteError(), name.c_str());
    return false;
}

// The class text alone: exactly one class, of the name the picture frame asks for, and nothing else a class file
// at every start would add to the library (picture frames, pictures).
PictureFrameDescription* ReceivedClass::parseClassText(String& why) {
    // Local tables keep the received text away from the library's own: whatever it defines can be
    // counted and thrown away here.
    HashTable<PictureFrameDescription*> classes;
    HashTable<PictureFrameDescription*> instances;
    HashTable<TextureDescription*> textures;
    ConfigurationParser parser;
    bool parsed = parser.parse(staged(_classFile).c_str(), &classes, &instances, &textures, _classFile.c_str());
    PictureFrameDescription* found = nullptr;
    // When the name is not in the table, found stays null, which the test below treats like a
    // wrong class.
    classes.get(&_className, found);
    if (!parsed) {
        why.format("its class file \"%s\" does not parse", _classFile.c_str());
    } else if (classes.getCount() != 1 || found == nullptr || instances.getCount() > 0 || textures.getCount() > 0) {
        why.format("its class file \"%s\" does not describe the picture frame \"%s\" alone", _classFile.c_str(),
                   _className.getText());
    }
    if (why.getLength() > 0) {
        found = nullptr;
    } else {
        // On success the table is emptied first, so that deleteValues does not free the
        // description that is returned; the caller then owns it. On failure found is null and
        // deleteValues frees whatever was parsed.
        classes.clear();
    }
    deleteValues(classes);
    deleteValues(instances);
    deleteValues(textures);
    return found;
}

// A file of that name in the library: the same bytes need no copy; other bytes are never replaced.
bool ReceivedClass::alreadyThere(const std::string& name, bool& same) {
    std::error_code error;
    same = false;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as a
    // file that is there.
    if (!fs::exists(fs::symlink_status(target(name), error))) {
        return false;
    }
    std::string mine;
    std::string theirs;
    // If either file cannot be read, same stays false and install() refuses the class rather than
    // guess that they match.
    same = readWhole(target(name), mine) && readWhole(staged(name), theirs) && mine == theirs;
    return true;
}

// Every file the class text names is a plain name; the mesh, skeleton and class archive came with it, each
// reads as what it is, and so do the default pictures that came.
bool ReceivedClass::checkFiles(const PictureFrameDescription& frameClass, String& why) {
    // This covers names that brought no entry and so never went through collect(). Those with an
    // entry were checked there, before install() staged them.
    for (const String& name : classFiles(frameClass)) {
        if (!isPlainName(name)) {
            why.format("it names the file \"%s\", which is no plain file name", name.getText());
            return false;
        }
    }
    const String* required[] = {&frameClass.getMeshFile(), &frameClass.getSkeletonFile(), &frameClass.getArchive()};
    for (const String* file : required) {
        // The lookup respects case: a class text that names "Oak.skl" is not satisfied by an entry
        // "oak.skl", even where the file system would find it.
        if (file->getLength() > 0 && _entries.count(file->getText()) == 0) {
            why.format("its file \"%s\" did not come with it", file->getText());
            return false;
        }
    }
    Bone* skeleton = nullptr;
    SkeletonParser skeletonParser;
    if (!skeletonParser.parse(staged(frameClass.getSkeletonFile().getText()).c_str(), skeleton)) {
        why.format("its skeleton \"%s\" cannot be read", frameClass.getSkeletonFile().getText());
        return false;
    }
    // The skeleton was built only to prove that the file reads; it is not kept.
    delete skeleton;
    std::ifstream mesh(staged(frameClass.getMeshFile().getText()), std::ios::binary);
    Dar<MeshFileReader::Mesh*> meshes;
    const int read = MeshFileReader::read(mesh, frameClass.getMeshFile().getText(), meshes);
    // The meshes are freed before the result is tested, so the refusal below does not leak any
    // that were read.
    for (int i = 0; i < meshes.getCount(); ++i) {
        delete meshes[i];
    }
    if (read == 0) {
        why.format("its mesh \"%s\" cannot be read", frameClass.getMeshFile().getText());
        return false;
    }
    for (const String& picture : pictureNames(frameClass)) {
        // A picture that did not come is no reason to refuse; addClassEntries leaves out pictures
        // it cannot read.
        if (_entries.count(picture.getText()) == 0) {
            continue;
        }
        // Read as the figure reads it, fitted while decoding: a stranger's picture may claim any size.
        int width = 0;
        int height = 0;
        std::unique_ptr<Image> image(JPEG::loadForFit(staged(picture.getText()).c_str(), TextureSide, TextureSide,
                                                      width, height));
        if (image == nullptr) {
            why.format("its picture \"%s\" cannot be read", picture.getText());
            return false;
        }
    }
    return checkMotions(frameClass, why);
}

bool ReceivedClass::checkMotions(const PictureFrameDescription& frameClass, String& why) {
    std::unique_ptr<ArchiveReader> clips;
    if (frameClass.getArchive().getLength() > 0) {
        // Opened from the staged copy, so the very bytes that will be installed are the ones
        // checked.
        clips.reset(new ArchiveReader(staged(frameClass.getArchive().getText()).c_str()));
        if (clips->getStatus() != Archive::Status::Opened) {
            why.format("its class archive \"%s\" cannot be read", frameClass.getArchive().getText());
            return false;
        }
    }
    for (const String& motion : motionNames(frameClass)) {
        std::unique_ptr<std::istream> in;
        // A clip inside the class archive wins over a loose file of the same name. If neither
        // exists, the stream stays null and the length test below refuses the class.
        if (clips != nullptr && clips->getFile(motion.getText()) != nullptr) {
            in.reset(clips->createStream(motion.getText()));
        } else if (_entries.count(motion.getText()) > 0) {
            in.reset(new std::ifstream(staged(motion.getText()), std::ios::binary));
        }
        Animation clip(motion, 10.0f);
        // The length is set to zero first, so that a length above zero afterwards can only come
        // from the motion file that was read.
        clip.setLength(0.0f);
        if (in != nullptr && *in) {
            MotionFileReader::read(*in, motion.getText(), clip);
        }
        if (clip.getLength() <= 0.0f) {
            why.format("its motion \"%s\" is missing or cannot be read", motion.getText());
            return false;
        }
    }
    return true;
}

// Puts the staged files into the library, each on the disk before the next (a scanner's short hold waited for);
// a failure takes back the ones already moved.
InstallOutcome ReceivedClass::moveIntoLibrary() {
    std::vector<std::string> moved;
    // Deleting is right only because install() lists just the files that the library did not have;
    // a file that was already there with the same bytes is never in moved.
    auto takeBack = [this, &moved]() {
        for (const std::string& name : moved) {
            Util::deleteFile(Path(target(name).c_str()));
        }
    };
    for (const std::string& name : _installing) {
        const String from(staged(name).c_str());
        const String to(target(name).c_str());
        FileResult done = _files.retrying([&] { return _files.replaceFile(from, to); });
        if (done) {
            // Recorded before the flush, so a failed flush takes this file back too. With a
            // skeleton, a mesh and the class file to move, a failed flush of the mesh deletes the
            // skeleton and the mesh, and the class file is never moved.
            moved.push_back(name);
            done = _files.flushFile(to);
        }
        if (!done) {
            takeBack();
            // The fault was kept in done, so the deletions in takeBack cannot change what is
            // reported.
            return writeFailed(done.fault, name.c_str());
        }
    }
    ConfigurationParser parser;
    HashTable<PictureFrameDescription*> instances;
    HashTable<TextureDescription*> textures;
    // The same parse as every start's; the class file named no picture frames or pictures, so these stay empty.
    if (!parser.parse(target(_classFile).c_str(), &_library.classes, &instances, &textures, _classFile.c_str()) ||
        !_library.classes.containsKey(&_className)) {
        // These tables are local, so whatever the parse put into them must be freed here; the
        // classes went straight into the library's table.
        deleteValues(instances);
        deleteValues(textures);
        takeBack();
        return refuse(String("its class file cannot be read in the library"));
    }
    Util::printf("Installed the picture frame class \"%s\" that came with the archive (%d files)\n",
                 _className.getText(), static_cast<int>(_installing.size()));
    return InstallOutcome::installed();
}

InstallOutcome ReceivedClass::install() {
    String why;
    if (!collect(why)) {
        // An archive without any class entry gives ClassMissing, not a refusal. The text has to be
        // compared as well, because a bad first entry also leaves both members empty but sets
        // another reason. The wording must therefore stay the same here and in collect().
        if (_entries.empty() && _classFile.empty() && why == "it has no class file") {
            return InstallOutcome::failed(InstallReason::ClassMissing, _className);
        }
        return refuse(why);
    }
    std::error_code error;
    // Clears what an interrupted run may have left, so that no old file can be taken for one of
    // this class.
    fs::remove_all(_staging, error);
    if (!fs::create_directory(_staging, error)) {
        // create_directory also returns false, without an error, when the folder is still there
        // because the removal failed. The code is then zero, and EEXIST stands in so that a
        // failure is reported.
        return writeFailed(error.value() != 0 ? error.value() : EEXIST, StagingFolder);
    }
    InstallOutcome failure;
    // The class file is staged first, because only its text tells which of the other entries are
    // needed.
    if (!stage(_classFile, failure)) {
        return failure;
    }
    std::unique_ptr<PictureFrameDescription> frameClass(parseClassText(why));
    if (frameClass == nullptr) {
        return refuse(why);
    }
    std::vector<String> wanted = classFiles(*frameClass);
    for (const String& name : wanted) {
        const std::string file(name.getText());
        // Entries that the class text does not name are never extracted. A name without an entry
        // is passed over here; checkFiles decides whether the class can do without it.
        if (file != _classFile && _entries.count(file) > 0 && !stage(file, failure)) {
            return failure;
        }
    }
    if (!checkFiles(*frameClass, why)) {
        return refuse(why);
    }
    for (const String& name : wanted) {
        const std::string file(name.getText());
        bool same = false;
        if (file == _classFile || _entries.count(file) == 0) {
            continue;
        }
        // Another class may already have brought the same file, say a shared mesh. Equal bytes
        // mean there is nothing to install; different bytes refuse the whole class, since
        // replacing them would change the class that uses them.
        if (alreadyThere(file, same)) {
            if (!same) {
                why.format("its file \"%s\" would replace a different file of the library", file.c_str());
                return refuse(why);
            }
            continue;
        }
        _installing.push_back(file);
    }
    bool same = false;
    // Stricter than for the other files: even a class file with the same bytes is refused, so same
    // is not looked at.
    if (alreadyThere(_classFile, same)) {
        why.format("its class file \"%s\" would replace a file of the library", _classFile.c_str());
        return refuse(why);
    }
    _installing.push_back(_classFile);
    return moveIntoLibrary();
}

} // namespace

std::vector<String> classFiles(const PictureFrameDescription& frameClass) {
    std::vector<String> names;
    // The class file is known by the path it was read from; in the library it is a name of the folder.
    const std::string origin(frameClass.getConfigFile().getText());
    // Both separators are searched for, so "C:\lib\Oak.cfg" and "lib/Oak.cfg" both give "Oak.cfg".
    // A path without a separator is taken whole.
    const size_t separator = origin.find_last_of("/\\");
    addOnce(names, String(separator == std::string::npos ? origin.c_str() : origin.c_str() + separator + 1));
    addOnce(names, frameClass.getMeshFile());
    addOnce(names, frameClass.getSkeletonFile());
    addOnce(names, frameClass.getArchive());
    for (const String& motion : motionNames(frameClass)) {
        addOnce(names, motion);
    }
    for (const String& picture : pictureNames(frameClass)) {
        addOnce(names, picture);
    }
    return names;
}

bool addClassEntries(ArchiveBuilder& builder, const PictureFrameDescription& frameClass, const String& folder) {
    const String& className = frameClass.getClassName();
    // Pictures and loose motions are optional: one that cannot be read is left out and the class
    // still goes. The class file, mesh, skeleton and class archive are required, and one missing
    // makes the function return false.
    std::vector<String> optional = pictureNames(frameClass);
    for (const String& motion : looseMotions(frameClass, inFolder(folder, frameClass.getArchive()))) {
        addOnce(optional, motion);
    }
    std::vector<std::pair<String, std::string>> packed;
    for (const String& name : classFiles(frameClass)) {
        const bool loose = std::find(optional.begin(), optional.end(), name) != optional.end();
        const std::vector<String> motions = motionNames(frameClass);
        // Such a motion travels inside the class archive, so there is no file of its own to read.
        const bool inClassArchive =
            !loose && std::find(motions.begin(), motions.end(), name) != motions.end();
        if (inClassArchive) {
            continue;
        }
        std::string bytes;
        // The same name rule as at the receiving end, so a name that collect() would refuse is not
        // sent; for a required file this keeps the whole class back.
        if (!isPlainName(name) || !readWhole(inFolder(folder, name), bytes)) {
            if (loose) {
                continue;
            }
            Util::printf("The picture frame goes without its class \"%s\": its file \"%s\" cannot be read\n",
                         className.getText(), name.getText());
            return false;
        }
        packed.emplace_back(name, std::move(bytes));
    }
    // Entries are added only after all files have been read, so a missing required file leaves the
    // builder as it was. A failing addFile can still come after earlier entries went in.
    for (auto& [name, bytes] : packed) {
        std::istringstream in(bytes);
        String entry(ClassEntryPrefix);
        entry.append(name);
        if (!builder.addFile(entry.getText(), in)) {
            return false;
        }
    }
    Util::printf("The class \"%s\" goes with the picture frame (%d files)\n", className.getText(),
                 static_cast<int>(packed.size()));
    return true;
}

InstallOutcome installReceivedClass(Library& library, ArchiveReader& archive, const String& className,
                                    FileServices& files) {
    // The temporary lives until install() has returned; its destructor then removes the staging
    // folder.
    return ReceivedClass(library, archive, className, files).install();
}

} // namespace kw::wv
