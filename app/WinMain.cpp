// Entry of Zintaro.scr: seed the random generator, parse the command line, hand over to the program sequence.
#include "app/AppState.h"
#include "app/CommandLine.h"
#include "app/Program.h"
#include "foundation/Clock.h"
#include "foundation/Util.h"

#include <commctrl.h>
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR commandLine, int /*showCommand*/) {
    using kw::Util;
    using namespace kw::wv;
    AppState& app = AppState::get();
    app.instanceHandle = instance;
    Util::seedRandom(kw::Clock::getTickCount());
    InitCommonControls();

    Util::printf("commandLine = \"%s\"\n", commandLine);
    if (!parseCommandLine(commandLine)) {
        Util::printf("Could not parse command line \"%s\"\n", commandLine);
        return -1;
    }
    return runProgram();
}
