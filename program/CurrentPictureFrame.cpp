/*
 * Builds a selector from the run's state for each call; without a picture frame window nothing is
 * selected.
 */
#include "program/CurrentPictureFrame.h"

#include "program/AppState.h"

namespace kw::wv {

void selectPictureFrame(AppState& app, int index) {
    if (!app.pictureFrameWindow) return;
    PictureFrameSelector(app.library, app.pictureFrameWindow->getStage(), app.mode != RunMode::Screensaver,
                         app.selectionView)
        .select(index);
}

} // namespace kw::wv
