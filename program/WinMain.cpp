// Entry of Zintaro.scr: the run's state, the random generator seeded, the command line parsed, then the program
// sequence.
#include "program/AppState.h"
#include "program/CommandLine.h"
#include "program/Program.h"
#include "foundation/Clock.h"
#include "foundation/Util.h"

#include <commctrl.h>
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR commandLine, int /*showCommand*/) {
    using kw::Util;
    using namespace kw::wv;
    // The processor is asked once which copy of the figures' frame passes it runs best; every stage gets that answer.
    AppState app(instance, SkinningPasses::fastest());
    Util::seedRandom(kw::Clock::getTickCount());
    InitCommonControls();

    Util::printf("commandLine = \"%s\"\n", commandLine);
    if (!parseCommandLine(app, commandLine)) {
        Util::printf("Could not parse command line \"%s\"\n", commandLine);
        return -1;
    }
    return runProgram(app);
}
