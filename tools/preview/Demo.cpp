// zt_demo <pictureFrames dir> <frames dir> <seconds> <fps> <width> <height>
// Plays the library the way the screensaver does: picture frames chosen at random (weight 20 + frequency, never
// the same twice running), each fading in from black, dancing its weighted random clips and fading out, seen
// through the screensaver's camera with the scrolling help banner. Writes one PPM per frame.
#include "tools/preview/FigureScene.h"
#include "tools/preview/LibraryLoader.h"
#include "tools/preview/FramePixels.h"

#include "figure/DeformableMesh.h"
#include "foundation/Clock.h"
#include "foundation/GL.h"
#include "image/JPEG.h"
#include "render/GLTexture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace kw;
using namespace kw::wv;
using namespace kw::wv::tools;

namespace {

// The demo is short: a picture frame dances this long before the next one comes on (the screensaver's own
// play time is 10 to 60 s).
const float PlayTime = 12.0f;

int choose(const std::vector<PictureFrameDescription*>& frames, int current) {
    int total = 0;
    std::vector<int> totals;
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        total += i == current ? 0 : 20 + frames[i]->getFrequency();
        totals.push_back(total);
    }
    int r = Util::random(0, total - 1);
    for (int i = 0; i < static_cast<int>(totals.size()); ++i) {
        if (totals[i] > r) return i;
    }
    return 0;
}

// Smooth fades over one second, as the screensaver's scheduler does them.
float fade(float t, float shown, float leaves) {
    auto ease = [](float x) { x = x < 0 ? 0 : (x > 1 ? 1 : x); return x * x * (3 - 2 * x); };
    return std::min(ease(t - shown), ease(leaves - t));
}

void drawBanner(const GLTexture& banner, float scroll) {
    struct Piece { float dx, x0, y0, x1, y1; };
    const Piece pieces[] = {{0, 2, 7, 220, 24}, {4, 1, 32, 250, 72}, {8, 0, 80, 254, 97}};
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, banner.getId());
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    for (const Piece& p : pieces) {
        float cx = scroll + p.dx, cy = -1.4f, z = -10.0f;
        float hw = (p.x1 - p.x0) * 0.005f * 0.5f, hh = (p.y1 - p.y0) * 0.005f * 0.5f;
        float u0 = p.x0 / 256, u1 = p.x1 / 256, v0 = (256 - p.y0) / 256, v1 = (256 - p.y1) / 256;
        glTexCoord2f(u0, v1); glVertex3f(cx - hw, cy - hh, z);
        glTexCoord2f(u1, v1); glVertex3f(cx + hw, cy - hh, z);
        glTexCoord2f(u1, v0); glVertex3f(cx + hw, cy + hh, z);
        glTexCoord2f(u0, v0); glVertex3f(cx - hw, cy + hh, z);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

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
    if (chdir(argv[1]) != 0 || seconds <= 0 || fps <= 0 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "zt_demo: bad arguments\n");
        return 2;
    }
    kw::test::OffscreenGL canvas(width, height);
    LibraryLoader library;
    if (!canvas.isReady() || !library.load()) return 1;
    std::vector<PictureFrameDescription*> frames = library.getInstances();
    if (frames.empty()) return 1;
    Util::seedRandom(3);  // a sequence that shows every starter frame within the demo

    std::unique_ptr<Image> bannerImage(JPEG::load("helpBanner.jpg"));
    std::unique_ptr<GLTexture> banner(bannerImage ? new GLTexture(*bannerImage, "help") : nullptr);
    float bannerScroll = 3.0f;

    const float start = 100.0f;
    int current = -1, count = static_cast<int>(seconds * fps);
    float shown = 0, leaves = -1;
    std::unique_ptr<FigureScene> scene;
    for (int k = 0; k < count; ++k) {
        float t = start + k / fps;
        Clock::setTestTime(static_cast<unsigned>(t * 1000.0f + 0.5f));
        if (t >= leaves) {
            scene.reset();
            current = current < 0 ? 0 : choose(frames, current);
            scene.reset(new FigureScene(frames[current]));
            if (!scene->isLoaded()) {
                std::fprintf(stderr, "zt_demo: %s failed: %s\n", frames[current]->getName().getText(),
                             scene->getError().c_str());
                return 1;
            }
            shown = t;
            leaves = t + PlayTime;
            std::printf("%6.2f s  %s (%s): %s\n", t - start, frames[current]->getName().getText(),
                        frames[current]->getClassName().getText(), frames[current]->getComment().getText());
        }
        scene->advance(t);
        DeformableMesh::setFadeAlpha(static_cast<int>(fade(t, shown, leaves) * 255.99f));
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LibraryLoader::loadCamera(LibraryLoader::Screensaver, float(width) / height);
        scene->draw();
        if (banner) {
            bannerScroll -= 0.5f / fps;
            drawBanner(*banner, bannerScroll);
            if (bannerScroll < -12.0f) bannerScroll = 4.0f;
        }
        char name[64];
        std::snprintf(name, sizeof name, "/frame%05d.ppm", k);
        if (!writePpm(framesDir + name, width, height, readTopDownRgb(canvas))) {
            std::fprintf(stderr, "zt_demo: couldn't write %s%s\n", framesDir.c_str(), name);
            return 1;
        }
    }
    scene.reset();
    return 0;
}
