// Why a step on a file failed, as far as it matters to the user and to the retry rule: the file is not there, another
// program holds it, access is refused, it is read-only, the disk is full, or something else went wrong.
#pragma once

namespace kw {

enum class FileFault { None, Missing, InUse, Denied, ReadOnly, DiskFull, Other };

// The fault a C library error number (errno, on either platform) names; Other for any other number and for 0.
FileFault fileFaultOf(int error);

} // namespace kw
