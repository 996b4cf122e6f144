// Everything the program asks of the world outside it, for the run's owner to hand down in one piece: the user,
// the settings, the shell's opening of an address, the file and folder work of FileServices, and the one writer's
// hold on the library. Each part asks only for the piece it needs. The Windows program answers with the real
// calls; tests answer with a recording stand-in.
#pragma once

#include "library/FileServices.h"
#include "library/SettingsStore.h"
#include "foundation/UserDialogs.h"
#include "foundation/String.h"

namespace kw::wv {

// Opens an address (a web page, a mailto:) in the user's program for it; false when that is known to have failed.
class AddressOpener {
public:
    virtual ~AddressOpener();
    virtual bool openAddress(const String& address) = 0;
};

// Opens the address in the web browser; a failure is only logged, since the shell may report one that is not.
void openInBrowser(AddressOpener& opener, const String& address);

class SystemServices : public FileServices, public SettingsStore, public UserDialogs, public AddressOpener {
public:
    ~SystemServices() override;

    // The user guide installed with the product, as an address the shell opens (a file's path); empty when the
    // system does not know one.
    virtual String getGuideAddress() { return String(); }

    // The one writer's hold on the library of that folder, kept until the process ends; false when another run of
    // the program holds it. Without a way to tell (the default), every run holds it.
    virtual bool holdLibrary(const String& folder) { return true; }
    // Brings the window of the run that holds the library to the front.
    virtual void showLibraryWindow() {}
};

// The address the dialog's web address button opens: the build's ZT_HOME_ADDRESS, or the installed user guide.
String homeAddress(SystemServices& system);

} // namespace kw::wv
