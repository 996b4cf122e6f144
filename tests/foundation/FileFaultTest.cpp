// The one reading of a C library error number as a file fault, which the file services and the installation's
// writes of archive entries share.
#include "foundation/FileFault.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using kw::FileFault;

TEST(FileFaultTest, EachErrorNumberNamesItsFault) {
    const struct {
        int error;
        FileFault fault;
    } cases[] = {
        {ENOENT, FileFault::Missing}, {ENOTDIR, FileFault::Missing}, {EBUSY, FileFault::InUse},
        {EACCES, FileFault::Denied},   {EPERM, FileFault::Denied},     {EROFS, FileFault::ReadOnly},
        {ENOSPC, FileFault::DiskFull}, {EIO, FileFault::Other},        {EINVAL, FileFault::Other},
        {0, FileFault::Other},
#ifdef EDQUOT
        {EDQUOT, FileFault::DiskFull},
#endif
#ifdef ETXTBSY
        {ETXTBSY, FileFault::InUse},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kw::fileFaultOf(c.error), c.fault) << "errno " << c.error;
    }
}

} // namespace
