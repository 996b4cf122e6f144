// What became of installing a received picture frame archive, with the reason a failure is told to the user by:
// the program's box, the Linux terminal and the log all say the same. Saving the library after the installation
// reports its failures through the same reasons (savedOutcome).
#pragma once

#include "foundation/FileFault.h"
#include "foundation/String.h"

namespace kw::wv {

struct SaveResult;

enum class InstallResult {
    Installed,
    NotInstalled,
    // The received picture frame's class is neither installed nor in the archive; the user was told, and the
    // process ends without saving.
    ClassMissing
};

enum class InstallReason {
    None,
    Unreadable,         // the file cannot be read (missing, a folder, locked, unreadable)
    NotAnArchive,       // it is no picture frame archive
    CutShort,           // its header, table or an entry ends before its end
    NoPictureFrame,     // no instance description, or one that does not parse
    ClassMissing,       // the class is not installed and did not come with it (detail: the class)
    ClassNotInstalled,  // the class came with it but cannot be installed (detail: the class; why: the log's line)
    DiskFull,
    LibraryNotWritable, // the library folder refuses the write (read-only, no rights, locked)
    LibraryFull,        // no free picture or picture frame name is left
    NotSaved,           // the library with it could not be saved for another reason (a file in use, refused)
    LibraryNotRead      // the library could not be read whole this run, so nothing is saved over it (why: the text)
};

struct InstallOutcome {
    InstallResult result = InstallResult::NotInstalled;
    InstallReason reason = InstallReason::None;
    // The archive's file, or the class name for the class reasons.
    String detail;
    // In the user's words: for ClassNotInstalled what was wrong with the class that came; for a save of the
    // library that failed (DiskFull, LibraryNotWritable, NotSaved from savedOutcome) what could not be saved and
    // why; for LibraryNotRead which file could not be read and why.
    String why;

    static InstallOutcome installed() { return {InstallResult::Installed, InstallReason::None, String(), String()}; }
    static InstallOutcome failed(InstallReason reason, const String& detail, const String& why = String()) {
        return {reason == InstallReason::ClassMissing ? InstallResult::ClassMissing : InstallResult::NotInstalled,
                reason, detail, why};
    }
};

// DiskFull for a full disk or quota, LibraryNotWritable for every other fault of writing a file of the library (a
// C runtime's errno read through fileFaultOf, or a step of the file services that failed).
InstallReason writeFailure(FileFault fault);

// A save of the library with the new picture frame that failed, as the installation's outcome: a full disk and a
// library that refuses the write by their own reasons, everything else NotSaved; why is the save's own text.
InstallOutcome savedOutcome(const SaveResult& saved);

// The text of the box that ends an installation: "Zintaro picture frame was successfully installed", or
// "Zintaro picture frame was not installed" followed by a line with the reason. Not for ClassMissing, which has
// a question of its own (missingClassText).
String installMessage(const InstallOutcome& outcome, const String& libraryFolder);

// The question of the "Missing Picture Frame" box: it names the class and tells that the sender can send it again
// from a current Zintaro, which sends the class along; Yes opens the user guide.
String missingClassText(const String& className);

} // namespace kw::wv
