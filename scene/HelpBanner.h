// The scrolling help banner of the screensaver: three lines of the banner picture passing under the figure, right
// to left, and starting over. Plain OpenGL 1.1, drawn with the scene's matrices still loaded.
#pragma once

namespace kw::wv {

class HelpBanner {
public:
    // Moves the first piece left by dt × 0.5 (dt is the caller's, already limited), draws the three pieces with
    // the texture, and starts over once the first piece has passed x = −12.
    void draw(unsigned textureId, float dt);
    float getScroll() const { return _scroll; }

private:
    float _scroll = 3.0f;
};

} // namespace kw::wv
