#include "library/SystemServices.h"

#include "foundation/Util.h"

namespace kw::wv {

SystemServices::~SystemServices() = default;

void SystemServices::openInBrowser(const String& address) {
    int result = openAddress(address);
    if (result < 32) {
        Util::printf("ShellExecute reported an error (%d); this might not be the case though\n", result);
    }
}

} // namespace kw::wv
