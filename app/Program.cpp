#include "app/Program.h"

#include "app/AppState.h"
#include "foundation/Util.h"

#include <windows.h>

namespace kw::wv {

void prepareWorkingDirectory() {
    AppState& app = AppState::get();
    GetWindowsDirectoryA(app.windowsDirectory, sizeof app.windowsDirectory);
    app.workingDirectory.setText(app.windowsDirectory);
    app.workingDirectory.append(String("\\Orbenta\\pictureFrames"));
    Util::printf("__workingDirectory = \"%s\"\n", app.workingDirectory.getText());
    SetCurrentDirectoryA(app.workingDirectory.getText()); // a missing directory simply leaves the library empty
}

// Incomplete: only the working directory is prepared so far. Loading the library and settings, the run-mode
// loops and the shutdown join this sequence as the rendering, settings and configuration code arrive.
int runProgram() {
    prepareWorkingDirectory();
    return 0;
}

} // namespace kw::wv
