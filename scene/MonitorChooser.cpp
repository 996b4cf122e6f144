/*
 * Picks a library entry by weighted draw and puts a private copy of it on the stage. Each choice
 * first collects what the other monitors show, turns that into weights, draws an index and then
 * replaces scene and copy together. The library entry is remembered beside the copy, since
 * comparisons between monitors go by pointer.
 */
#include "scene/MonitorChooser.h"

#include "description/PictureFrameDescription.h"
#include "foundation/Util.h"
#include "library/Library.h"
#include "scene/PictureFrameStage.h"

#include <algorithm>
#include <numeric>

namespace kw::wv {

MonitorChooser::MonitorChooser(Library& library, PictureFrameStage& stage,
                               const std::vector<const PictureFrameChooser*>& monitors)
    : _library(library), _stage(stage), _monitors(monitors) {}

// The body runs before the members are destroyed, so _copy still exists while the stage unloads
// its figure.
MonitorChooser::~MonitorChooser() { _stage.resetScene(); }

int MonitorChooser::getChoiceCount() const { return _library.instanceList.getCount(); }

std::vector<int> MonitorChooser::weights(const Library& library,
                                         const std::vector<const PictureFrameDescription*>& shown,
                                         const PictureFrameDescription* current) {
    const int n = library.instanceList.getCount();
    std::vector<int> result(static_cast<size_t>(n), 0);
    // The first pass bars everything shown and current, the second only current; a pass counts
    // once its weights sum above zero.
    for (bool others : {false, true}) {
        for (int i = 0; i < n; ++i) {
            const PictureFrameDescription* d = library.instanceList[i];
            const bool taken = others ? d == current
                                      : std::find(shown.begin(), shown.end(), d) != shown.end() || d == current;
            result[static_cast<size_t>(i)] = taken ? 0 : 20 + d->getFrequency();
        }
        if (std::accumulate(result.begin(), result.end(), 0) > 0) return result;
    }
    // Equal weights keep the total positive, so a library of one still yields its entry.
    std::fill(result.begin(), result.end(), 1);
    return result;
}

// Returns the first index whose running sum exceeds r. With weights 20, 0, 70, r = 19 gives 0 and
// r = 20 gives 2; a zero weight never lifts the sum, so it is passed over.
int MonitorChooser::pick(const std::vector<int>& weights, int r) {
    int total = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        total += weights[i];
        if (total > r) return static_cast<int>(i);
    }
    return static_cast<int>(weights.size()) - 1;
}

void MonitorChooser::chooseNext() {
    if (_library.instanceList.getCount() == 0) return;
    std::vector<const PictureFrameDescription*> shown;
    for (const PictureFrameChooser* monitor : _monitors) {
        if (monitor != this && monitor->getShown() != nullptr) shown.push_back(monitor->getShown());
    }
    const std::vector<int> w = weights(_library, shown, _shown);
    const int total = std::accumulate(w.begin(), w.end(), 0);
    PictureFrameDescription* chosen = _library.instanceList[pick(w, Util::random(0, total - 1))];
    // Drawing the same entry again leaves its running figure alone instead of reloading it.
    if (chosen == _shown && _copy) return;
    // The old figure is unloaded with its scene before its description goes.
    _stage.resetScene();
    _copy.reset(new PictureFrameDescription(*chosen));
    _copy->setPreview(false);
    _shown = chosen;
    Util::printf("MonitorChooser: \"%s\" beside", chosen->getName().getText());
    for (const PictureFrameDescription* other : shown) Util::printf(" \"%s\"", other->getName().getText());
    Util::printf("\n");
    _stage.addPictureFrame(_copy.get());
}

} // namespace kw::wv
