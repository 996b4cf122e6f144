// The picture frame of a monitor beside the primary one: chosen at random by the screensaver's weights among the
// picture frames no monitor shows (any but its own when every one is shown, the only one of a library of one), and
// shown through a copy of its description, so that the monitor's stage has a figure of its own (a description's
// figure lives in one scene at a time).
#pragma once

#include "scene/PictureFrameChooser.h"

#include <memory>
#include <vector>

namespace kw::wv {

struct Library;
class PictureFrameStage;

class MonitorChooser : public PictureFrameChooser {
public:
    // monitors: what every monitor's chooser shows, this one's among them; borrowed, and it outlives the chooser.
    MonitorChooser(Library& library, PictureFrameStage& stage, const std::vector<const PictureFrameChooser*>& monitors);
    // The stage's scene goes before the copy its figure belongs to.
    ~MonitorChooser() override;
    MonitorChooser(const MonitorChooser&) = delete;
    MonitorChooser& operator=(const MonitorChooser&) = delete;

    void chooseFirst() override { chooseNext(); }
    void chooseNext() override;
    // The library's description (not the copy), so that the monitors can tell what each other shows.
    const PictureFrameDescription* getShown() const override { return _shown; }
    int getChoiceCount() const override;

    // The weight of each of the library's picture frames for a monitor that shows current while the monitors show
    // shown: 20 + its frequency for those nobody shows; where that leaves none, those but current; where that
    // leaves none, all.
    static std::vector<int> weights(const Library& library, const std::vector<const PictureFrameDescription*>& shown,
                                    const PictureFrameDescription* current);
    // The index a draw r in [0, total of the weights − 1] picks.
    static int pick(const std::vector<int>& weights, int r);

private:
    Library& _library;
    PictureFrameStage& _stage;
    const std::vector<const PictureFrameChooser*>& _monitors;
    const PictureFrameDescription* _shown = nullptr;
    std::unique_ptr<PictureFrameDescription> _copy;
};

} // namespace kw::wv
