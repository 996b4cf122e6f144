/*
 * Makes one library entry current and keeps the stage, the library's current fields and the
 * optional dialog view in step with it. Both chooser calls end in select(), which resolves the
 * index, swaps the scene and reports to the view. A lone selector draws with choose() and
 * weightTotal(); one with other monitors borrows MonitorChooser's weights and pick.
 */
#include "scene/PictureFrameSelection.h"

#include "library/Library.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/Util.h"
#include "scene/MonitorChooser.h"

namespace kw::wv {

PictureFrameSelector::PictureFrameSelector(Library& library, PictureFrameStage& stage, bool preview,
                                           SelectionView* view)
    : _library(library), _stage(stage), _preview(preview), _view(view) {}

int PictureFrameSelector::normalise(int index, int count) {
    // The same as adding count while negative and taking the remainder, without a loop for far-off indices.
    int r = index % count;
    // The remainder takes the sign of index: with count 5, −1 stays −1 and becomes 4, while 7
    // gives 2.
    return r < 0 ? r + count : r;
}

// Must use the same weights as choose(), or the draw's range would no longer fit its running sum.
int PictureFrameSelector::weightTotal(const Library& library) {
    int total = 0;
    for (int i = 0; i < library.instanceList.getCount(); ++i) {
        total += i == library.currentIndex ? -1 : 20 + library.instanceList[i]->getFrequency();
    }
    return total;
}

// Example: current index 1 and frequencies 10, 0, 30 give weights 30, −1, 50 and a total of 79.
// Draws 0 to 29 return 0; from 30 on the loop finds nothing and the last index, 2, is returned.
int PictureFrameSelector::choose(const Library& library, int r) {
    const int n = library.instanceList.getCount();
    int total = 0;
    for (int i = 0; i < n - 1; ++i) {
        total += i == library.currentIndex ? -1 : 20 + library.instanceList[i]->getFrequency();
        if (total > r) return i;
    }
    return n - 1;
}

void PictureFrameSelector::chooseFirst() { select(_library.currentIndex); }

void PictureFrameSelector::chooseNext() {
    if (_monitors == nullptr || _library.instanceList.getCount() < 2) {
        select(Random);
        return;
    }
    std::vector<const PictureFrameDescription*> shown;
    for (const PictureFrameChooser* monitor : *_monitors) {
        if (monitor != this && monitor->getShown() != nullptr) shown.push_back(monitor->getShown());
    }
    const std::vector<int> weights = MonitorChooser::weights(_library, shown, _library.currentInstance);
    int total = 0;
    for (int w : weights) total += w;
    const int index = MonitorChooser::pick(weights, Util::random(0, total - 1));
    // Selecting the current entry again would reset the scene and reload its figure.
    if (_library.instanceList[index] != _library.currentInstance) select(index);
}

const PictureFrameDescription* PictureFrameSelector::getShown() const { return _library.currentInstance; }

int PictureFrameSelector::getChoiceCount() const { return _library.instanceList.getCount(); }

void PictureFrameSelector::select(int index) {
    const int n = _library.instanceList.getCount();
    SelectionView none;
    SelectionView& view = _view ? *_view : none;
    // Runs ahead of the early returns, so typed text is kept even when the selection does not
    // change.
    if (_library.currentInstance) view.storeDescription(_library.currentInstance);
    if (n == 0) {
        view.showCounter(0, 0);
        return;
    }
    // A lone entry is loaded once; later calls leave its scene running.
    if (n == 1 && _library.currentInstance) return;
    if (index == Random) {
        if (n <= 1) {
            index = 0;
        } else {
            int choice = choose(_library, Util::random(0, weightTotal(_library) - 1));
            if (choice == _library.currentIndex && _library.currentInstance) return;
            index = choice;
        }
    }
    // Random has been replaced by a real index by now; it must not get here, as it is negative and
    // would be wrapped like any other.
    index = normalise(index, n);
    view.showCounter(index + 1, n);

    PictureFrameDescription* instance = _library.instanceList[index];
    _library.currentInstance = instance;
    instance->setPreview(_preview);
    // The old scene goes first, which also lets an explicit index reload the entry already shown.
    _stage.resetScene();
    _stage.addPictureFrame(instance);
    view.showInstance(instance);

    // The dialog's picture is the first library texture whose name equals the face material's
    // texture; without a match the selection still completes and only a log line tells of it.
    String face;
    if (!instance->getMaterialTexture(String(FaceMaterial), face)) face = String("");
    TextureDescription* picture = nullptr;
    for (int i = 0; i < _library.textureList.getCount() && !picture; ++i) {
        if (_library.textureList[i]->getName() == face) picture = _library.textureList[i];
    }
    if (picture) {
        view.selectPicture(picture);
    } else {
        Util::printf("Couldn't find picture named \"%s\"\n", face.getText());
    }
    // Set late: the weighted draw above needs the old index, and updateControls() below already
    // finds the new one.
    _library.currentIndex = index;
    view.updateControls();
}

} // namespace kw::wv
