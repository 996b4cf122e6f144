// The user's folders as the shell names them (the known-folder call, or the older folder-path call where that is
// all the system has), never built from environment strings.
#pragma once

#include "foundation/String.h"

namespace kw::wv {

enum class ShellFolder { ApplicationData, LocalApplicationData };

// The folder's path without a trailing separator, made when missing; empty when the system cannot name it (a
// Windows 95 without the shell's folder library).
String getShellFolder(ShellFolder folder);

} // namespace kw::wv
