// Loading the library: every class file of its folder, then "instances.cfg", into the record's tables and lists,
// with what loading does about a file that is missing, held, unreadable or damaged.
#include "library/PictureFrameLibrary.h"

#include "library/FileServices.h"
#include "library/LibraryCommit.h"
#include "description/ConfigurationParser.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/Dar.h"
#include "foundation/Util.h"

#include <fstream>

namespace kw::wv {

namespace {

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

} // namespace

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

} // namespace kw::wv
