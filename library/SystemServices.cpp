/*
 * Defines the service interfaces' destructors and the two helpers that choose an address and open
 * it.
 */
#include "library/SystemServices.h"

#include "foundation/Util.h"

#include "BuildSettings.h"

namespace kw::wv {

SystemServices::~SystemServices() = default;
AddressOpener::~AddressOpener() = default;
SettingsStore::~SettingsStore() = default;

String homeAddress(SystemServices& system) {
    const String built(ZT_HOME_ADDRESS);
    // The build's own address comes first; the guide's may be empty too, which openInBrowser logs
    // without calling the opener.
    return built.getLength() > 0 ? built : system.getGuideAddress();
}

void openInBrowser(AddressOpener& opener, const String& address) {
    if (address.getLength() == 0) {
        Util::printf("No address to open\n");
        return;
    }
    if (!opener.openAddress(address)) {
        Util::printf("The shell reported that \"%s\" could not be opened; this might not be the case though\n",
                     address.getText());
    }
}

} // namespace kw::wv
