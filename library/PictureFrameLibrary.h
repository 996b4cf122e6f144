// The user's picture frame library on disk: loading every class file, "instances.cfg" and "textures.cfg" into the
// record's tables, writing the user's part back enciphered, installing a received picture frame archive, and the
// fresh names of new files. Every file is one of the library's folder (workingDirectory), whatever the current
// directory is.
#pragma once

#include "library/InstallOutcome.h"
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

// False when a file could not be read whole or is damaged. A file another program holds for a moment is waited
// for; one that stays unreadable stops loading, the lists stay empty and the library is read-only for the run
// (readOnlyReason). A file that was read but fails to parse, or "instances.cfg" or "textures.cfg" blank beside
// pictures, is named in library.damagedFiles and the log, and the rest of the library is read and listed (what
// the damaged file held before its fault stays in too); the first save keeps it aside. The files are read in the
// library's workingDirectory; a record of no folder reads nothing. A committed save that did not finish is
// finished first.
bool loadPictureFrames(Library& library, FileServices& files);

// The user's words for a library file that could not be read: which file and why, and what happens now.
String unreadableLibraryText(const String& file, FileFault fault);

// Writes "instances.cfg" (the instance list) and "textures.cfg" (the texture table) in the library's folder as one
// change (LibraryCommit): a save that cannot write or replace a file leaves both old ones and is logged, and the
// result says which file and why. A read-only library, or one without a folder, is not saved (refused, with the
// reason). A save that a crash or a power cut stopped after its commit point is finished by the next loading.
SaveResult saveDescriptions(Library& library, FileServices& files);

// The enciphered form of a description file, in memory, so that it reaches the disk whole or not at all.
std::string encipheredText(const std::function<void(std::ostream&)>& writeBlocks);

// Adds a received picture frame archive to the library under fresh names, with its class when the library lacks
// it and the archive carries it. The outcome says why when it does not.
InstallOutcome installArchive(Library& library, const String& file, SystemServices& system);

// The installation run mode: installs into a library that was read whole, saves it, and only once the library
// with the new picture frame is on the disk tells the user so and makes the new picture frame current, in the
// settings too, so that the configuration tool and the next screensaver start open on it. A failed save takes the
// picture frame out again. Every failure is told with its reason (and logged). A missing class is a question of
// its own ("Missing Picture Frame"), after which the process ends without saving.
InstallResult runInstallation(Library& library, const String& file, SystemServices& system);

// The "Missing Picture Frame" question. Without a download page (the default build's) it names the class, says
// the sender can send it again from a current Zintaro, and Yes opens the user guide; a build that names a download
// page asks whether to go get the class there.
void askAboutMissingClass(const String& className, const String& downloadPage, SystemServices& system);

// The download page of a class: the page's address with the class name appended, in which blanks become '_' and
// every other character that is not a plain letter, digit, '-', '.', '_' or '~' is percent-encoded, since the
// name comes from a stranger's archive.
String downloadAddress(const String& downloadPage, const String& className);

// A name for a new picture: the first "tex%04d" that no texture description has and no file of the library's
// folder either, since a picture whose description is gone (deleted, or added by a save that never happened)
// keeps its file. False when all are taken.
bool freeTextureName(const Library& library, String& name);

// A name for a new source picture: the library's "images" folder is made when missing (logged when it cannot be),
// then the first free "image%03d.jpg" in it is taken, numbers 0 to 89 in order and then ten random ones, the same
// for received and for the user's own pictures. False when all hundred are taken.
bool freeImageFile(const Library& library, FileServices& files, String& imageFile);

} // namespace kw::wv
