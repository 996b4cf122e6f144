// A picture frame's class travels with it: the archive mailed or saved carries the class file, skeleton, mesh,
// class archive, loose motions and default pictures as entries named "class." + the file's name, beside
// "instance" and "texture" (readers that do not know them look only for those two). Installing a received archive
// whose class is missing installs that class into the user's library first. Everything in the archive is a
// stranger's: names must be plain file names, sizes are bounded, the class text goes through the library's own
// parser and every file through its own reader, and a class that does not pass leaves the library as it was.
#pragma once

#include "library/InstallOutcome.h"
#include "foundation/String.h"

#include <cstdint>
#include <vector>

namespace kw::wv {

struct Library;
class ArchiveBuilder;
class ArchiveReader;
class FileServices;
class PictureFrameDescription;

inline constexpr const char* ClassEntryPrefix = "class.";

// The bounds on what a received class may bring (a mailed archive is at most 4 MiB at the service).
inline constexpr int MaxClassEntries = 64;
inline constexpr uint32_t MaxClassFileBytes = 64u << 10;
inline constexpr uint32_t MaxClassEntryBytes = 4u << 20;
inline constexpr uint32_t MaxClassBytes = 16u << 20;

// The files of a class as its text names them: the class file, mesh, skeleton, class archive, every motion and
// default picture, each once, the class file first. Motions are in the class archive when it has them.
std::vector<String> classFiles(const PictureFrameDescription& frameClass);

// Adds the class's files of folder (the library's) to the archive. False, with nothing added and the reason
// logged, when a file the class cannot do without is missing or unreadable or its name does not fit an entry;
// the picture frame then goes without its class, as it did before classes travelled.
bool addClassEntries(ArchiveBuilder& builder, const PictureFrameDescription& frameClass, const String& folder);

// Installs the class className from the archive's class entries into the library's folder (its workingDirectory,
// staged in its "receiving" folder until every file has passed) and enters it into library.classes. ClassMissing when the archive carries no class;
// ClassNotInstalled (with why) when what it carries is no usable class of that name, or a file of it would
// replace a different file of the library; DiskFull or LibraryNotWritable when writing fails. In every failure
// the library's folder and tables stay as they were.
InstallOutcome installReceivedClass(Library& library, ArchiveReader& archive, const String& className,
                                    FileServices& files);

} // namespace kw::wv
