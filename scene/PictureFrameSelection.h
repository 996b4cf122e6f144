// Which picture frame is current: selection by index (brought into range) or by a weighted random choice, and
// the scene that shows it. The window that holds the scene and the dialog that mirrors the choice are reached
// through two small interfaces, so that the decision is the same in the program, the demo and the tests.
#pragma once

#include "scene/PictureFrameChooser.h"
#include "scene/PictureFrameStage.h"
#include "scene/SelectionView.h"

#include <vector>

namespace kw::wv {

struct Library;

class PictureFrameSelector : public PictureFrameChooser {
public:
    // Asks select() for a weighted random choice instead of an index.
    static constexpr int Random = -666;

    // preview: the figures play their preview clip (the preview and the configuration tool) rather than their
    // own dances (the screensaver).
    PictureFrameSelector(Library& library, PictureFrameStage& stage, bool preview, SelectionView* view = nullptr);

    // Makes the picture frame at index current (any index: −1 is the last, n the first), or a random other one
    // for Random; loads its figure into the stage's fresh scene.
    void select(int index);
    Library& getLibrary() { return _library; }

    // The library's current one first, then random ones; beside other monitors (setMonitors), one that none of
    // them shows where there is one.
    void chooseFirst() override;
    void chooseNext() override;
    // Every monitor's chooser, this one among them (borrowed); null: the only one.
    void setMonitors(const std::vector<const PictureFrameChooser*>* monitors) { _monitors = monitors; }
    const PictureFrameDescription* getShown() const override;
    int getChoiceCount() const override;

    // Position of index in a list of count entries (count > 0).
    static int normalise(int index, int count);
    // The weighted choice for a draw r in [0, weightTotal − 1]: every entry but the current one weighs
    // 20 + frequency; the current one weighs −1, which takes one unit from the entry after it, so that the
    // current one is never drawn.
    static int choose(const Library& library, int r);
    static int weightTotal(const Library& library);

private:
    Library& _library;
    PictureFrameStage& _stage;
    bool _preview;
    SelectionView* _view;
    const std::vector<const PictureFrameChooser*>* _monitors = nullptr;
};

} // namespace kw::wv
