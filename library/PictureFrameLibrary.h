// The user's picture frame library on disk: loading every class file, "instances.cfg" and "textures.cfg" into the
// record's tables, writing the user's part back enciphered, and installing a received picture frame archive under
// fresh names. The current directory is the library's working directory throughout.
#pragma once

#include "library/Library.h"
#include "library/LibraryCommit.h"
#include "foundation/FileFault.h"
#include "foundation/String.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace kw::wv {

class FileServices;
class SystemServices;

// What loading does with one library file: read it, take it as not there yet (only a file that truly does not
// exist), or stop and keep the library's files unwritten, since one that exists could not be read (held by another
// program past the retry window, refused, a read error).
enum class LibraryFileAction { Read, Absent, KeepUnread };
LibraryFileAction libraryFileAction(bool exists, FileFault readFault);

// False when a file failed to parse, "instances.cfg" or "textures.cfg" is blank beside pictures, or a file could
// not be read: loading stopped there and the lists stay empty. A file another program holds for a moment is waited
// for; one that stays unreadable makes the library read-only for the run (readOnlyReason). The files are read in
// the library's workingDirectory (the current directory when it is empty). A committed save that did not finish is
// finished first.
bool loadPictureFrames(Library& library, FileServices& files);

// Writes "instances.cfg" (the instance list) and "textures.cfg" (the texture table) in the library's folder as one
// change (LibraryCommit): a save that cannot write or replace a file leaves both old ones and is logged, and the
// result says which file and why. A read-only library, or one without a folder, is not saved (refused, with the
// reason). A save that a crash or a power cut stopped after its commit point is finished by the next loading.
SaveResult saveDescriptions(Library& library, FileServices& files);

enum class InstallResult {
    Installed,
    NotInstalled,
    // The received picture frame's class is not installed; the user was asked about the download page and the
    // process ends without saving.
    ClassMissing
};
InstallResult installArchive(Library& library, const String& file, SystemServices& system);

// The installation run mode: installs and saves the library, tells the user the outcome, and makes the new picture
// frame current (the configuration tool then opens on it). Success is only told once the library with the new
// picture frame is on the disk; a save that fails takes the picture frame out again and says why.
InstallResult runInstallation(Library& library, const String& file, SystemServices& system);

// A name for a new picture: the first "tex%04d" that no texture description has and no file of the working
// directory either, since a picture whose description is gone (deleted, or added by a save that never happened)
// keeps its file. False when all are taken.
bool freeTextureName(const Library& library, String& name);

// A name for a new source picture: the library's "images" folder is made when missing (logged when it cannot be),
// then the first free "image%03d.jpg" in it is taken, numbers 0 to 89 in order and then ten random ones, the same
// for received and for the user's own pictures. False when all hundred are taken.
bool freeImageFile(const Library& library, FileServices& files, String& imageFile);

// The download page of a class: blanks become '_', and every other character that is not a plain letter, digit,
// '-', '.', '_' or '~' is percent-encoded, since the name comes from a stranger's archive.
String downloadAddress(const String& className);

// The enciphered form of a description file, in memory, so that it reaches the disk whole or not at all.
std::string encipheredText(const std::function<void(std::ostream&)>& writeBlocks);

// The user's words for a library file that could not be read: which file and why, and what happens now.
String unreadableLibraryText(const String& file, FileFault fault);

// Deletes the instance and class descriptions and forgets the current picture frame; the textures stay.
void releasePictureFrames(Library& library);

} // namespace kw::wv
