// The program sequence after the command line: working directory, library, run mode, shutdown.
#pragma once

namespace kw::wv {

struct AppState;

int runProgram(AppState& app);

} // namespace kw::wv
