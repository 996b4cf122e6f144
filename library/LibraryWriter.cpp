/*
 * Turns the run mode and the outcome of taking the library's hold into going on or one of two ways
 * to end.
 */
#include "library/LibraryWriter.h"

namespace kw::wv {

const char* const LibraryOpenElsewhereText =
    "Your picture frames are open in another Zintaro window; it is in front now.\n\n"
    "Change them there, or close that window with \"Done\" before opening them again.";
const char* const InstallWhileOpenText =
    "Zintaro picture frame was not installed\n\nYour picture frames are open in the Zintaro configuration tool. "
    "Close it with \"Done\", then open the received picture frame again.";

// A mode not named here counts as a reader, which writerAction lets proceed without the hold.
bool writesLibrary(RunMode mode) { return mode == RunMode::Configure || mode == RunMode::InstallArchive; }

WriterAction writerAction(RunMode mode, bool held) {
    if (held || !writesLibrary(mode)) {
        return WriterAction::Proceed;
    }
    // Only Configure and InstallArchive without the hold get here, so Configure yields
    // ShowOtherWindow.
    return mode == RunMode::InstallArchive ? WriterAction::RefuseInstallation : WriterAction::ShowOtherWindow;
}

} // namespace kw::wv
