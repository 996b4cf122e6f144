// What the program was started to do, as the command line says.
#pragma once

namespace kw::wv {

enum class RunMode { Configure, Screensaver, Preview, ChangePassword, InstallArchive };

} // namespace kw::wv
