// The program's picture frame selection: the run's library, its picture frame window and, while it is open, the
// configuration dialog's side.
#pragma once

namespace kw::wv {

struct AppState;

// Makes the picture frame at index current (PictureFrameSelector::Random for a weighted random choice) in the
// run's picture frame window; the figures play their preview clip outside the screensaver.
void selectPictureFrame(AppState& app, int index);

} // namespace kw::wv
