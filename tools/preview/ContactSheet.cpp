// zt_contact_sheet <pictureFrames dir> <output.ppm>: every clip of every installed class as a row of poses
// through the screensaver's camera, with one pose through the configuration preview's camera at the end, then
// the starter picture frames with their photos.
#include "tools/artwork/BitmapFont.h"
#include "tools/preview/FigureScene.h"
#include "tools/preview/LibraryLoader.h"
#include "tools/preview/FramePixels.h"

#include "foundation/GL.h"

#include <cstdio>
#include <filesystem>

using namespace kw::wv;
using namespace kw::wv::tools;

namespace {

const int CellW = 200, CellH = 150, LabelW = 150, HeaderH = 22;
// Moments as parts of the clip's length: in a clip of 4 s the first pose is at 0.7 s and the last
// at 3.2 s.
const float Fractions[] = {0.175f, 0.35f, 0.5f, 0.65f, 0.8f};
// Must equal the number of Fractions, since it bounds the index into them. The preview camera's
// column comes on top of it.
const int Poses = 5;

// The label must contain ": ", where main splits it into two lines. cls is borrowed from the
// loader and may be a class or an instance.
struct Row {
    std::string label;
    PictureFrameDescription* cls;
    std::string clip;
};

// The file is closed even after a short write, and fclose's result counts because buffered bytes
// may fail only then.
bool writePpm(const std::string& path, const Raster& r) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", r.getWidth(), r.getHeight());
    std::vector<uint8_t> rgb = r.toRgb();
    bool ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    return std::fclose(f) == 0 && ok;
}

// Centres a w x h viewport in its cell, row 0 at the top. With three rows, row 0 starts at y =
// 300; a 150 wide viewport is moved 25 pixels in from the cell's left edge.
void cellViewport(int column, int row, int rows, int w, int h) {
    int x = column * CellW + (CellW - w) / 2;
    int y = (rows - 1 - row) * CellH + (CellH - h) / 2;  // GL counts rows from the bottom
    glViewport(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor box; without it each cell would wipe out
    // those already drawn.
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.08f, 0.09f, 0.13f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zt_contact_sheet <pictureFrames dir> <output.ppm>\n");
        return 2;
    }
    std::string output = argv[2];
    std::error_code error;
    if (!std::filesystem::is_directory(argv[1], error)) {
        std::fprintf(stderr, "no folder %s\n", argv[1]);
        return 1;
    }
    // Has to outlive rows, which hold pointers to its descriptions.
    LibraryLoader library;
    library.load(kw::String(argv[1]));
    std::vector<Row> rows;
    for (PictureFrameDescription* cls : library.getClasses()) {
        const auto& clips = cls->getAnimations();
        for (int i = 0; i < clips.getCount(); ++i) {
            rows.push_back({std::string(cls->getClassName().getText()) + ": " + clips[i].name.getText(), cls,
                            clips[i].name.getText()});
        }
        rows.push_back({std::string(cls->getClassName().getText()) + ": " + cls->getPreviewAnimation().getText(), cls,
                        cls->getPreviewAnimation().getText()});
    }
    // The starter picture frames, each in one of its class's dances, wearing their photos.
    int n = 0;
    for (PictureFrameDescription* inst : library.getInstances()) {
        const auto& clips = inst->getAnimations();
        if (clips.getCount() == 0) continue;
        // Steps by two so that successive frames show different dances; the remainder keeps the
        // index valid. With five clips the picks are 2, 4, 1. Frames without clips don't advance
        // n.
        const char* clip = clips[(n++ * 2 + 2) % clips.getCount()].name.getText();
        rows.push_back({std::string(inst->getName().getText()) + ": " + clip, inst, clip});
    }
    int columns = Poses + 1;
    // The canvas holds the cells only, 1200 pixels across for six columns; labels and header are
    // added later on the sheet. It comes before the scenes because their drawing needs its GL
    // context.
    kw::test::OffscreenGL canvas(columns * CellW, static_cast<int>(rows.size()) * CellH);
    if (!canvas.isReady() || rows.empty()) return 1;
    int failures = 0;
    const SkinningPasses passes = SkinningPasses::fastest();
    for (size_t r = 0; r < rows.size(); ++r) {
        // The scene lives for one row, so each figure is unloaded before the next one is loaded.
        FigureScene scene(*rows[r].cls, rows[r].clip, library.getFolder(), passes);
        if (!scene.isLoaded()) {
            std::fprintf(stderr, "%s: %s\n", rows[r].label.c_str(), scene.getError().c_str());
            // A failed row keeps its place and label, the other rows are still drawn, and the exit
            // status becomes 1.
            ++failures;
            continue;
        }
        for (int c = 0; c < columns; ++c) {
            bool preview = c == Poses;
            // The pose must be set before drawing, as it updates the skeleton and meshes. The
            // preview column shows the middle of the clip.
            scene.pose((preview ? 0.5f : Fractions[c]) * scene.getClipLength());
            int h = preview ? CellH : CellH, w = preview ? CellH : CellW;
            // Clears the cell and sets its viewport; the camera then gets the matching aspect, 200
            // / 150 for the poses and 1 for the square preview.
            cellViewport(c, static_cast<int>(r), static_cast<int>(rows.size()), w, h);
            LibraryLoader::loadCamera(preview ? LibraryLoader::ConfigurationPreview : LibraryLoader::Screensaver,
                                      float(w) / h);
            scene.draw();
        }
    }
    std::vector<uint8_t> pixels = readTopDownRgb(canvas);

    // Both the pixels and the sheet have their top row first, so copying is a plain shift by the
    // label and header margins.
    Raster sheet(LabelW + canvas.getWidth(), HeaderH + canvas.getHeight(), Rgba::bytes(235, 235, 240));
    for (int y = 0; y < canvas.getHeight(); ++y) {
        for (int x = 0; x < canvas.getWidth(); ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * canvas.getWidth() + x) * 3];
            sheet.at(LabelW + x, HeaderH + y) = Rgba::bytes(p[0], p[1], p[2]);
        }
    }
    Rgba ink = Rgba::bytes(20, 20, 40);
    for (int c = 0; c < columns; ++c) {
        char text[48];
        if (c == Poses) {
            std::snprintf(text, sizeof text, "preview camera");
        } else {
            std::snprintf(text, sizeof text, "at %.1f%%", Fractions[c] * 100);
        }
        float w = BitmapFont::measure(text, 2);
        BitmapFont::draw(sheet, text, LabelW + c * CellW + (CellW - w) / 2, 4, 2, 2, ink);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string label = rows[r].label;
        // The first ": " parts the class or frame name from the clip name, drawn 20 pixels below
        // it.
        size_t colon = label.find(": ");
        BitmapFont::draw(sheet, label.substr(0, colon), 6, HeaderH + r * CellH + 55, 1.6f, 2, ink);
        BitmapFont::draw(sheet, label.substr(colon + 2), 6, HeaderH + r * CellH + 75, 1.6f, 2, ink);
    }
    if (!writePpm(output, sheet)) {
        std::fprintf(stderr, "Couldn't write %s\n", output.c_str());
        return 1;
    }
    std::printf("contact sheet: %zu clips in %s\n", rows.size(), output.c_str());
    return failures == 0 ? 0 : 1;
}
