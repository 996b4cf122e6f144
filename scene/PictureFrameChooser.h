// What the schedulers switch through: the chooser of a stage's picture frame. The library's own selection (the
// primary monitor, the preview) and the choice of a monitor beside the primary one both are one.
#pragma once

namespace kw::wv {

class PictureFrameDescription;

class PictureFrameChooser {
public:
    virtual ~PictureFrameChooser() = default;
    // The first picture frame of the run.
    virtual void chooseFirst() = 0;
    // Another one at random by the weights, never the one shown now where there is another.
    virtual void chooseNext() = 0;
    // The one shown now, null before the first or in an empty library.
    virtual const PictureFrameDescription* getShown() const = 0;
    // How many there are to choose from.
    virtual int getChoiceCount() const = 0;
};

} // namespace kw::wv
