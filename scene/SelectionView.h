// The configuration dialog's side of a picture frame selection; without a dialog every step does nothing.
#pragma once

namespace kw::wv {

class PictureFrameDescription;
class TextureDescription;

class SelectionView {
public:
    virtual ~SelectionView() = default;
    // Before another picture frame becomes current: keep what the user typed for the current one.
    virtual void storeDescription(PictureFrameDescription* /*current*/) {}
    virtual void showCounter(int /*index*/, int /*count*/) {}
    // The new current picture frame's play frequency, play time and description.
    virtual void showInstance(PictureFrameDescription* /*instance*/) {}
    virtual void selectPicture(TextureDescription* /*texture*/) {}
    virtual void updateControls() {}
};

} // namespace kw::wv
