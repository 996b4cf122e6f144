// What the library and the settings ask of the world outside the program: the user (message boxes), the shell
// (opening an address), the current user's registry, the file system of FileServices, and the folder work of
// setting up the user's library. The Windows program answers with the real calls; tests answer with a recording
// stand-in.
#pragma once

#include "library/FileServices.h"
#include "foundation/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kw::wv {

class SystemServices : public FileServices {
public:
    ~SystemServices() override;

    // A Yes/No question with the question icon and no owner window; true for Yes.
    virtual bool askYesNo(const String& text, const String& caption) = 0;
    // A message with the information icon and no owner window.
    virtual void showInformation(const String& text, const String& caption) = 0;
    // A message that something the user has is at stake (the warning icon); the information's way by default.
    virtual void showWarning(const String& text, const String& caption) { showInformation(text, caption); }
    // The shell's "open" of an address; its result, below 32 on failure.
    virtual int openAddress(const String& address) = 0;
    // Opens the address in the web browser; a failure is only logged, since the shell may report one that is not.
    void openInBrowser(const String& address);
    // The user guide installed with the product, as an address the shell opens (a file's path); empty when the
    // system does not know one.
    virtual String getGuideAddress() { return String(); }

    // Values below the current user's root; a failed read leaves out unchanged.
    virtual bool readRegistryBool(const String& key, const String& name, bool& out) = 0;
    virtual bool readRegistryDword(const String& key, const String& name, uint32_t& out) = 0;
    virtual bool writeRegistryDword(const String& key, const String& name, uint32_t value) = 0;
    virtual bool readRegistryString(const String& key, const String& name, String& out) = 0;
    virtual bool writeRegistryString(const String& key, const String& name, const String& value) = 0;

    // The one writer's hold on the library of that folder, kept until the process ends; false when another run of
    // the program holds it. Without a way to tell (the default), every run holds it.
    virtual bool holdLibrary(const String& folder) { return true; }
    // Brings the window of the run that holds the library to the front.
    virtual void showLibraryWindow() {}

    // Folders and copies for setting up the library; paths in either separator.
    struct FolderEntry {
        String name;
        bool folder = false;
        uint64_t size = 0;
        int64_t modified = 0; // the file system's own count; only compared for equality
    };
    // The entries directly in folder; false (entries empty) when it is no folder that can be read.
    virtual bool listFolder(const String& folder, std::vector<FolderEntry>& entries);
    // Copies the file over any old to and gives the copy the modification time of from, writable even where from
    // is read-only. The copy is read back and compared before it takes to's place, so a copy cut short (a full
    // disk) is never used: a failure leaves any old to as it was and no partial file.
    virtual FileResult copyFile(const String& from, const String& to);
    // Makes the folder and any missing parents; true when it exists afterwards.
    virtual bool makeFolder(const String& folder);
    // Renames a folder in one step; false when to exists or the rename fails.
    virtual bool renameFolder(const String& from, const String& to);
    // Removes the folder and everything in it; true when it is gone.
    virtual bool removeFolder(const String& folder);
};

// The address the dialog's web address button opens: the build's ZT_HOME_ADDRESS, or the installed user guide.
String homeAddress(SystemServices& system);

} // namespace kw::wv
