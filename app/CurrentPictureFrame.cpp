/*
 * Applies a selection to the window held in the application record, through a selector built
 * afresh for each call. Without a window, before a mode creates it or after teardown, the request
 * is dropped.
 */
#include "app/CurrentPictureFrame.h"

#include "app/AppState.h"
#include "render/PictureFrameWindow.h"

namespace kw::wv {

namespace {
SelectionView* selectionView = nullptr;
} // namespace

void selectPictureFrame(int index) {
    AppState& app = AppState::get();
    if (!app.pictureFrameWindow) return;
    PictureFrameSelector(app, *app.pictureFrameWindow, app.mode != RunMode::Screensaver, selectionView).select(index);
}

void setSelectionView(SelectionView* view) { selectionView = view; }

} // namespace kw::wv
