#include "library/SystemServices.h"

#include "foundation/Util.h"

namespace kw::wv {

SystemServices::~SystemServices() = default;
AddressOpener::~AddressOpener() = default;
UserDialogs::~UserDialogs() = default;
SettingsStore::~SettingsStore() = default;

void openInBrowser(AddressOpener& opener, const String& address) {
    if (!opener.openAddress(address)) {
        Util::printf("The shell reported that \"%s\" could not be opened; this might not be the case though\n",
                     address.getText());
    }
}

} // namespace kw::wv
