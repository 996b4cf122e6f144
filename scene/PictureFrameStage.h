// What holds the scene of the current picture frame: the picture frame window's stage, the demo's, a test's.
#pragma once

namespace kw::wv {

class PictureFrameDescription;

class PictureFrameStage {
public:
    virtual ~PictureFrameStage() = default;
    // Unloads the figure shown so far and starts an empty scene.
    virtual void resetScene() = 0;
    virtual void addPictureFrame(PictureFrameDescription* description) = 0;
};

} // namespace kw::wv
