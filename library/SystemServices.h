// What the library and the settings ask of the world outside the program: the user (message boxes), the shell
// (opening an address), the current user's registry, and the file system of FileServices. The Windows program
// answers with the real calls; tests answer with a recording stand-in.
#pragma once

#include "library/FileServices.h"
#include "foundation/String.h"

#include <cstdint>

namespace kw::wv {

class SystemServices : public FileServices {
public:
    ~SystemServices() override;

    // A Yes/No question with the question icon and no owner window; true for Yes.
    virtual bool askYesNo(const String& text, const String& caption) = 0;
    // A message with the information icon and no owner window.
    virtual void showInformation(const String& text, const String& caption) = 0;
    // The shell's "open" of an address; its result, below 32 on failure.
    virtual int openAddress(const String& address) = 0;
    // Opens the address in the web browser; a failure is only logged, since the shell may report one that is not.
    void openInBrowser(const String& address);

    // Values below the current user's root; a failed read leaves out unchanged.
    virtual bool readRegistryBool(const String& key, const String& name, bool& out) = 0;
    virtual bool readRegistryDword(const String& key, const String& name, uint32_t& out) = 0;
    virtual bool writeRegistryDword(const String& key, const String& name, uint32_t value) = 0;
    virtual bool readRegistryString(const String& key, const String& name, String& out) = 0;
    virtual bool writeRegistryString(const String& key, const String& name, const String& value) = 0;
};

} // namespace kw::wv
