#include "foundation/FileFault.h"

#include <cerrno>

namespace kw {

FileFault fileFaultOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileFault::Missing;
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return FileFault::InUse;
    case EACCES:
    case EPERM:
        return FileFault::Denied;
    case EROFS:
        return FileFault::ReadOnly;
    case ENOSPC:
#ifdef EDQUOT // a quota is a full disk to its user; the Windows C library has none
    case EDQUOT:
#endif
        return FileFault::DiskFull;
    default:
        return FileFault::Other;
    }
}

} // namespace kw
