// The program's picture frame selection: the library record, the picture frame window and, while it is open,
// the configuration dialog's side.
#pragma once

namespace kw::wv {

class SelectionView;

// Makes the picture frame at index current (PictureFrameSelector::Random for a weighted random choice) in the
// application's picture frame window; the figures play their preview clip outside the screensaver.
void selectPictureFrame(int index);
// The dialog that mirrors selections, or none.
void setSelectionView(SelectionView* view);

} // namespace kw::wv
