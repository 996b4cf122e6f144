// zt_demo <pictureFrames dir> <frames dir> <seconds> <fps> <width> <height>
// Plays the library with the screensaver's own scene, picture frame selection and scheduler on the settable
// clock: the first picture frame by index, then weighted random ones never the same twice running, each fading in
// from black, dancing its clips and fading out, seen through the screensaver's camera with the scrolling help
// banner. Writes one PPM per frame.
#include "tools/preview/FramePixels.h"
#include "tools/preview/LibraryLoader.h"

#include "description/PictureFrameDescription.h"
#include "foundation/Clock.h"
#include "foundation/GL.h"
#include "foundation/Util.h"
#include "scene/FrameLoop.h"
#include "scene/PictureFrameSelection.h"
#include "scene/Schedulers.h"
#include "scene/Stage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace kw;
using namespace kw::wv;
using namespace kw::wv::tools;

namespace {

// The demo is short: every picture frame gets the play time of setting 4, 12 s (the screensaver's own play times
// run from 10 to 60 s).
const int DemoPlayTime = 4;

bool writePpm(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb);

// The program's stage, telling what it shows and noticing a figure that fails to load.
class DemoStage : public Stage {
public:
    DemoStage(float aspect, const String& folder, float start, SkinningPasses passes)
        : Stage(aspect, screensaverCamera, folder, passes), _start(start) {}
    void addPictureFrame(PictureFrameDescription* d) override {
        if (!addFigure(d)) {
            std::fprintf(stderr, "zt_demo: %s failed to load\n", d->getName().getText());
            _failed = true;
        }
        std::printf("%6.2f s  %s (%s): %s\n", Clock::getSeconds() - _start, d->getName().getText(),
                    d->getClassName().getText(), d->getComment().getText());
    }
    bool hasFailed() const { return _failed; }

private:
    float _start;
    bool _failed = false;
};

// The off-screen canvas as the frame loop's surface: no input, and every frame written out as a PPM.
class DemoSurface : public FrameSurface {
public:
    DemoSurface(kw::test::OffscreenGL& canvas, std::string framesDir, int width, int height)
        : _canvas(canvas), _framesDir(std::move(framesDir)), _width(width), _height(height) {}
    void handleInput() override {}
    void beginFrame() override {}
    SurfaceSize getSize() const override { return {_width, _height}; }
    void presentFrame() override {
        char name[64];
        std::snprintf(name, sizeof name, "/frame%05d.ppm", _frame++);
        if (!writePpm(_framesDir + name, _width, _height, readTopDownRgb(_canvas))) {
            std::fprintf(stderr, "zt_demo: couldn't write %s%s\n", _framesDir.c_str(), name);
            _failed = true;
        }
    }
    bool hasFailed() const { return _failed; }

private:
    kw::test::OffscreenGL& _canvas;
    std::string _framesDir;
    int _width;
    int _height;
    int _frame = 0;
    bool _failed = false;
};

bool writePpm(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    bool ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: zt_demo <pictureFrames dir> <frames dir> <seconds> <fps> <width> <height>\n");
        return 2;
    }
    std::string framesDir = argv[2];
    float seconds = std::strtof(argv[3], nullptr), fps = std::strtof(argv[4], nullptr);
    int width = std::atoi(argv[5]), height = std::atoi(argv[6]);
    if (seconds <= 0 || fps <= 0 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "zt_demo: bad arguments\n");
        return 2;
    }
    kw::test::OffscreenGL canvas(width, height);
    LibraryLoader loader;
    if (!canvas.isReady() || !loader.load(String(argv[1]))) return 1;
    Library& library = loader.getLibrary();
    if (library.instanceList.getCount() == 0) return 1;
    for (int i = 0; i < library.instanceList.getCount(); ++i) library.instanceList[i]->setTime(DemoPlayTime);
    library.currentIndex = 0;
    Util::seedRandom(3); // a sequence that shows every starter frame within the demo

    const float start = 100.0f;
    DemoStage stage(float(width) / height, library.workingDirectory, start, SkinningPasses::fastest());
    stage.loadHelpBanner("helpBanner.jpg");
    PictureFrameSelector selector(library, stage, false);
    ScreensaverScheduler scheduler(selector);
    DemoSurface surface(canvas, framesDir, width, height);
    FrameLoop loop(stage, surface, library, &scheduler, true);
    library.showHelp = true;
    const int count = static_cast<int>(seconds * fps);
    for (int k = 0; k < count; ++k) {
        Clock::setTestTime(static_cast<unsigned>((start + k / fps) * 1000.0f + 0.5f));
        loop.runFrame();
        if (stage.hasFailed() || surface.hasFailed()) return 1;
    }
    return 0;
}
