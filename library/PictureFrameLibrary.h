// The user's picture frame library on disk: loading every class file, "instances.cfg" and "textures.cfg" into the
// record's tables, writing the user's part back enciphered, and installing a received picture frame archive under
// fresh names. The current directory is the library's working directory throughout.
#pragma once

#include "library/InstallOutcome.h"
#include "library/Library.h"
#include "foundation/String.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace kw::wv {

class SystemServices;

// False when a file failed to parse, or "instances.cfg" or "textures.cfg" is blank beside pictures: that file is
// named in library.damagedFiles and the log, and the rest of the library is read and listed (what the damaged
// file held before its fault stays in too). A committed save that did not finish is finished first.
bool loadPictureFrames(Library& library);

// Writes "instances.cfg" (the instance list) and "textures.cfg" (the texture table) as one change (LibraryCommit):
// a save that cannot write or replace a file leaves both old ones and is logged. A save that a crash or a power cut
// stopped after its commit point is finished by the next loading. False when the old files are kept.
bool saveDescriptions(Library& library, SystemServices& system);

// Adds a received picture frame archive to the library under fresh names, with its class when the library lacks
// it and the archive carries it. The outcome says why when it does not.
InstallOutcome installArchive(Library& library, const String& file, SystemServices& system);

// The installation run mode: installs, tells the user the outcome with its reason (and logs it), and after
// success saves the library and makes the new picture frame current, in the settings too, so that the
// configuration tool and the next screensaver start open on it. A missing class is a question of its own
// ("Missing Picture Frame"), after which the process ends without saving.
InstallResult runInstallation(Library& library, const String& file, SystemServices& system);

// A name for a new picture: the first "tex%04d" that no texture description has and no file of the working
// directory either, since a picture whose description is gone (deleted, or added by a save that never happened)
// keeps its file. False when all are taken.
bool freeTextureName(const Library& library, String& name);

// A name for a new source picture: the library's "images" folder is made when missing (logged when it cannot be),
// then the first free "image%03d.jpg" in it is taken, numbers 0 to 89 in order and then ten random ones, the same
// for received and for the user's own pictures. False when all hundred are taken.
bool freeImageFile(const Library& library, String& imageFile);

// The "Missing Picture Frame" question. Without a download page (the default build's) it names the class, says
// the sender can send it again from a current Zintaro, and Yes opens the user guide; a build that names a download
// page asks whether to go get the class there.
void askAboutMissingClass(const String& className, const String& downloadPage, SystemServices& system);

// The download page of a class: the page's address with the class name appended, in which blanks become '_' and
// every other character that is not a plain letter, digit, '-', '.', '_' or '~' is percent-encoded, since the
// name comes from a stranger's archive.
String downloadAddress(const String& downloadPage, const String& className);

// The enciphered form of a description file, in memory, so that it reaches the disk whole or not at all.
std::string encipheredText(const std::function<void(std::ostream&)>& writeBlocks);

// Deletes the instance and class descriptions and forgets the current picture frame; the textures stay.
void releasePictureFrames(Library& library);

} // namespace kw::wv
