// Where the user's library lives and how it gets there: a folder of the user's own, made once from the libraries
// that earlier versions kept in shared places (or from the starter library), and the installed classes kept in step
// with it. Portable: the places come in as parameters, every file operation goes through the system seam.
#pragma once

#include "foundation/String.h"

#include <vector>

namespace kw::wv {

struct Library;
class FileServices;

struct LibraryPlaces {
    // The user's own library, where the program writes everything it writes.
    String userFolder;
    // The classes and their files as the installation put them, read-only to the user.
    String installFolder;
    // The starter library as the installation put it, for a user who has no library yet.
    String starterFolder;
    // Where earlier versions kept the library, in the order they overlay each other: a file of a later one wins.
    std::vector<String> oldFolders;
};

// The user's library's own files (descriptions, textures, what a save or a mail leaves behind), as against the
// files an installation puts beside them.
bool isUserLibraryFile(const String& name);

// Makes the user's folder when it does not exist yet: the libraries of the old places are carried over into it
// (each place's files and its "images"), or the starter library is copied when no old place holds one. The folder
// comes into being in one step (a rename) only when every copy is complete, so a start that was cut short carries
// over again from the beginning at the next start, and a folder that exists is never carried into again. Logs what
// came from where. True when the user's folder exists afterwards.
// problem says, in the user's words, which file or folder stopped it and why.
bool prepareLibraryFolder(const LibraryPlaces& places, FileServices& files, String& problem);
bool prepareLibraryFolder(const LibraryPlaces& places, FileServices& files);

// Copies every installed file that the user's folder lacks or holds in another version (size or time), so that a
// class a newer installation adds is there at the next start and unchanged ones are not copied again. The user's
// own files of an old-style install folder are never copied. A copy that fails keeps the user's old file (or none)
// and is tried again at the next start; problem names the first one and why. The number of files copied.
int keepClassesInStep(const LibraryPlaces& places, FileServices& files, String& problem);
int keepClassesInStep(const LibraryPlaces& places, FileServices& files);

// Points every picture source that names the "images" folder of an old place or of the starter library at the
// user's copy of that picture, where that copy exists. The number of sources changed (the caller saves then).
int relocateSources(Library& library, const LibraryPlaces& places, FileServices& files);

} // namespace kw::wv
