// The Linux module's window and GL context, as the frame loop's surface: the window XScreenSaver hands over, the
// root window, or one of the module's own, with a GLX context on it. Input reaches the screensaver's rules only
// in a window of the module's own (in the daemon's window input and locking are the daemon's); -fps draws the
// frame rate in the corner, -mono turns the frame grey, -delay sets the time between frames and -visual the
// visual of a window of its own.
#pragma once

#include "linux/ModuleOptions.h"
#include "scene/FrameLoop.h"
#include "scene/FramePacing.h"
#include "scene/ScreensaverInput.h"

#include <functional>
#include <vector>
#include <memory>

namespace kw::wv {

class ModuleWindow : public FrameSurface {
public:
    using ActionHandler = std::function<void(InputAction)>;

    explicit ModuleWindow(const ModuleOptions& options, ActionHandler onAction);
    ~ModuleWindow() override;
    ModuleWindow(const ModuleWindow&) = delete;
    ModuleWindow& operator=(const ModuleWindow&) = delete;

    // False (with the reason logged) when there is no display, window or GL context.
    bool isReady() const { return _ready; }
    // The window went away or was closed: the run ends.
    bool isClosed() const;
    // The daemon's window or the root: input is the daemon's.
    bool isDaemonWindow() const { return !_ownWindow; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }

    void handleInput() override;
    void beginFrame() override;
    SurfaceSize getSize() const override { return {_width, _height}; }
    void presentFrame() override;
    // -delay, and no more frames than the display shows (its refresh rate is not asked for: 60 a second, 30 in a
    // preview a few hundred pixels wide).
    uint32_t getFramePeriod() const override;

private:
    struct X;
    void onEvent(const void* event);
    void drawFrameRate();
    void turnGrey();

    std::unique_ptr<X> _x;
    ActionHandler _onAction;
    InputState _input;
    bool _ownWindow = false;
    bool _showFrameRate = false;
    bool _mono = false;
    unsigned _delay = ModuleOptions::DefaultDelay;
    std::vector<unsigned char> _pixels; // the frame read back for -mono, kept from one frame to the next
    bool _ready = false;
    int _width = 0;
    int _height = 0;
    unsigned _frames = 0;
    unsigned _allFrames = 0;
    unsigned _firstFrame = 0;
    unsigned _rateStart = 0;
    float _rate = 0.0f;
};

} // namespace kw::wv
