// Saving the library's description files as one change, so that no crash or power cut leaves one file of a save
// beside the other of the save before. Each new file is written and flushed under its temporary name
// ("instances.cfg.tmp"); then the commit record names every file with the size and checksum of its new bytes. Once
// the record is on the disk the save has happened: the temporary files take the old ones' places and the record
// goes. A start that finds a record finishes those replacements before loading; a save that stopped before its
// record changed nothing, and the next save removes what it left. The stored files keep their names and formats.
#pragma once

#include "foundation/FileFault.h"
#include "foundation/String.h"

#include <string>
#include <vector>

namespace kw::wv {

class FileServices;

// A save: done, or the file that stopped it and why; refusal, when set, is the whole reason in the user's words
// (a library that could not be read is not saved over).
struct SaveResult {
    bool saved = true;
    FileFault fault = FileFault::None;
    String file;
    String refusal;
    // The failure came after the commit point: the new files are on the disk and the next start puts them in place.
    bool committed = false;

    static SaveResult failed(FileFault why, const char* name) { return {false, why, String(name), String()}; }
    explicit operator bool() const { return saved; }
};

// What could not be saved and why, for the user: "\"instances.cfg\" is in use by another program".
String saveFailureText(const SaveResult& result);

// In the library's folder; it never ends in ".cfg", so that loading does not take it for a class file. Every file
// of a save lives in the folder the calls name, whatever the process's current directory is.
extern const char* const CommitRecordName;

struct LibraryFile {
    const char* name;
    std::string bytes;
};

// Failed (logged, with the file and the reason) when the save did not happen and every old file is kept; a save
// that stopped after its commit point is finished by the next start. A file another program holds for a moment is
// waited for.
SaveResult commitLibraryFiles(const String& folder, const std::vector<LibraryFile>& files, FileServices& fileServices);

// The replacements of a save whose record is on the disk; false, and nothing done, without a whole record.
bool finishCommittedSave(const String& folder, FileServices& fileServices);

// Before a save: finishes a committed one, and removes what one that never reached its record left of the named
// files.
void settleEarlierSave(const String& folder, const std::vector<const char*>& names, FileServices& fileServices);

} // namespace kw::wv
