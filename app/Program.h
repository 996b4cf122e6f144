// The program sequence after the command line: working directory, library, run mode, shutdown.
#pragma once

namespace kw::wv {

void prepareWorkingDirectory();
int runProgram();

} // namespace kw::wv
