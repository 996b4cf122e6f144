// Where the Linux module finds the product and the user's things: the package's data folder (the classes beside
// the help banner in pictureFrames/, the starter library in starter/), the user's library in
// $XDG_DATA_HOME/zintaro/pictureFrames and the settings in $XDG_CONFIG_HOME/zintaro/settings.
#pragma once

#include "foundation/String.h"

namespace kw::wv {

struct LinuxPlaces {
    String classFolder;
    String starterFolder;
    String libraryFolder;
    String settingsFile;
    // The user guide, in the package's documentation folder (../doc/zintaro beside the data folder).
    String guideFile;
};

// A folder of the XDG base directories: the variable's value when it is an absolute path, else home's fallback
// (".local/share", ".config"). Empty when neither is known.
String xdgFolder(const char* value, const char* home, const char* fallback);

// The data folder is ../../share/zintaro from the program (/usr/libexec/xscreensaver/zintaro), or ZINTARO_DATA.
// False with the reason in error when a place cannot be known.
bool findPlaces(const String& programFile, LinuxPlaces& places, String& error);

// Links every file of the class folder that the library folder lacks into it, and removes the links of the
// library folder into the class folder whose file is gone: the program reads one folder, the user's, and a class
// the package adds or drops is seen at the next start without copying a class.
void linkClasses(const String& classFolder, const String& libraryFolder);

} // namespace kw::wv
