// Pictures are made the way the configuration tool makes them: the source copied into images/, the crop fitted
// into 256 x 256 and saved at quality 75 under the texture's name.
#include "tools/content/StarterLibrary.h"

#include "archive/EncipheredFile.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "figure/Texture.h"
#include "image/Image.h"
#include "image/JPEG.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace kw {
namespace wv {
namespace tools {

namespace {

// The format must take exactly one int. Results longer than 63 characters are cut; the names made
// here are far shorter, for example "tex%04d" with 2 gives "tex0002".
std::string formatted(const char* format, int n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

bool writeEnciphered(const std::string& path, const EncipheredFile::BodyWriter& writeBlocks) {
    if (!EncipheredFile::create(path.c_str(), writeBlocks)) {
        std::fprintf(stderr, "Couldn't write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Only the plan's red, green and blue fractions count here; alpha is fixed at 255, fully opaque.
Color colourOf(const MaterialPlan& m) {
    return Color{Color::fractionToByte(m.r), Color::fractionToByte(m.g), Color::fractionToByte(m.b), 255};
}

} // namespace

StarterLibrary::StarterLibrary(const std::string& workingDirectory) : _workingDirectory(workingDirectory) {}

// The order matters: a photo's position becomes its number in image%03d.jpg and tex%04d, and
// SampleFrame::photoIndex refers to it. The crops are square, 270, 360 and 220 source pixels a
// side (355 - 85 = 275 - 5 = 270), to suit the square texture.
std::vector<SamplePhoto> StarterLibrary::samplePhotos(const std::string& dir) {
    return {{dir + "/chelsea.ppm", "Chelsea the cat", 85, 5, 355, 275},
            {dir + "/coffee.ppm", "Coffee at Pikolo", 110, 10, 470, 370},
            {dir + "/astronaut.ppm", "Eileen Collins, astronaut", 115, 5, 335, 225}};
}

// Each entry starts with the class index, then the photo index. The third frame reuses class 0 and
// changes the colours of three materials; an empty list keeps the class's own colours.
std::vector<SampleFrame> StarterLibrary::sampleFrames() {
    return {{0, 0, "Chelsea dances the Jiglet", {}},
            {1, 1, "A cup of coffee in a gold frame", {}},
            {0, 2, "Mission control boogie",
             {{"frame", 0.3f, 0.75f, 0.35f, ""}, {"arms", 0.95f, 0.5f, 0.1f, ""}, {"legs", 0.95f, 0.95f, 0.95f, ""}}}};
}

// The next number of a PPM header; comments run from "#" to the end of the line.
static int headerNumber(FILE* f) {
    int c = std::fgetc(f);
    while (c == '#' || c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        // The inner loop stops on the newline or at the end of the file. EOF is not in the outer
        // loop's set, so an unfinished comment ends the search too.
        if (c == '#') {
            while (c != EOF && c != '\n') c = std::fgetc(f);
        }
        c = std::fgetc(f);
    }
    int value = 0, digits = 0;
    // Stopping at six digits keeps the value below a million, so a damaged header can't overflow
    // the int.
    while (c >= '0' && c <= '9' && digits < 6) {
        value = value * 10 + (c - '0');
        ++digits;
        c = std::fgetc(f);
    }
    // Without digits the result is -1, which fails readPpm's range checks.
    return digits ? value : -1;  // the one whitespace byte after the number is consumed with it
}

Image* StarterLibrary::readPpm(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    Image* image = nullptr;
    bool magic = std::fgetc(f) == 'P' && std::fgetc(f) == '6';
    // The declarators are initialised from left to right, which matches the header's order of
    // width, height and largest value. Afterwards the file stands at the first pixel byte.
    int w = magic ? headerNumber(f) : -1, h = magic ? headerNumber(f) : -1, maxValue = magic ? headerNumber(f) : -1;
    // The limit of 8192 a side also keeps the int index 4 * i in range below: 8192 * 8192 * 4 is
    // 268435456.
    if (magic && maxValue == 255 && w > 0 && h > 0 && w <= 8192 && h <= 8192) {
        std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
        // A file that ends before its last pixel gives null, not a partly filled image.
        if (std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size()) {
            image = new Image(w, h);
            unsigned char* p = image->getPixels();
            // Widens three bytes a pixel to four with opaque alpha: pixel 2 is read from bytes 6
            // to 8 and written to bytes 8 to 11.
            for (int i = 0; i < w * h; ++i) {
                p[4 * i] = rgb[3 * i];
                p[4 * i + 1] = rgb[3 * i + 1];
                p[4 * i + 2] = rgb[3 * i + 2];
                p[4 * i + 3] = 255;
            }
        }
    }
    std::fclose(f);
    return image;
}

bool StarterLibrary::writePicture(const std::string& dir, int index, const SamplePhoto& photo) const {
    // readPpm hands over a new image, so the pointer here must own it.
    std::unique_ptr<Image> source(readPpm(photo.file));
    if (!source) {
        std::fprintf(stderr, "Couldn't read photo %s\n", photo.file.c_str());
        return false;
    }
    // The source is saved uncropped, so that the crop stored in its texture block still refers to
    // the same pixels.
    bool ok = JPEG::save(*source, (dir + "/images/" + formatted("image%03d.jpg", index)).c_str(), 90);
    Image cropped;
    cropped.crop(*source, photo.x1, photo.y1, photo.x2, photo.y2);
    // The fitting constructor reports its scale and offsets through these; nothing here needs
    // them.
    float scale;
    int ox, oy;
    Image texture(cropped, TextureSide, TextureSide, scale, ox, oy);
    // The save stands before "&& ok" so that it is tried even when saving the source failed.
    // write() uses the same order to attempt every file and still return false.
    ok = JPEG::save(texture, (dir + "/" + formatted("tex%04d", index)).c_str(), 75) && ok;
    return ok;
}

// Pictures come first because the frames take their texture names from them. Every classIndex and
// photoIndex must lie within the given lists, as they are used unchecked.
bool StarterLibrary::write(const std::string& dir, const std::vector<SamplePhoto>& photos,
                           const std::vector<SampleFrame>& frames,
                           const std::vector<const ClassContent*>& classes) const {
    // The result is ignored because mkdir also fails when the folder is already there.
    mkdir((dir + "/images").c_str(), 0777);
    bool ok = true;
    std::vector<std::unique_ptr<TextureDescription>> textures;
    for (size_t i = 0; i < photos.size(); ++i) {
        ok = writePicture(dir, static_cast<int>(i), photos[i]) && ok;
        // The block is added even if the picture failed, so that textures[i] still belongs to
        // photos[i] when the frames look it up.
        std::unique_ptr<TextureDescription> t(new TextureDescription());
        t->setName(formatted("tex%04d", static_cast<int>(i)).c_str());
        t->setComment(photos[i].comment.c_str());
        // The path is the one the installed program will see, hence the backslashes and
        // _workingDirectory; the file itself was written under dir.
        t->setSource((_workingDirectory + "\\images\\" + formatted("image%03d.jpg", static_cast<int>(i))).c_str());
        t->setCrop(photos[i].x1, photos[i].y1, photos[i].x2, photos[i].y2);
        textures.push_back(std::move(t));
    }
    std::vector<std::unique_ptr<PictureFrameDescription>> instances;
    for (size_t i = 0; i < frames.size(); ++i) {
        const SampleFrame& f = frames[i];
        // The class description is only a pattern: the instance is copied from it, and it is
        // deleted at the end of each round.
        std::unique_ptr<PictureFrameDescription> cls(classes[f.classIndex]->makeDescription());
        std::unique_ptr<PictureFrameDescription> inst(new PictureFrameDescription(*cls));
        inst->setName(formatted("inst%04d", static_cast<int>(i)).c_str());
        inst->setComment(f.comment.c_str());
        for (const MaterialPlan& m : f.colours) inst->setMaterialColor(m.name.c_str(), colourOf(m));
        inst->setMaterialTexture(FaceMaterial, textures[f.photoIndex]->getName());
        instances.push_back(std::move(inst));
    }
    ok = writeEnciphered(dir + "/instances.cfg", [&](std::ostream& out) {
        for (const auto& inst : instances) inst->write(out);
    }) && ok;
    ok = writeEnciphered(dir + "/textures.cfg", [&](std::ostream& out) {
        for (const auto& t : textures) t->write(out);
    }) && ok;
    std::printf("starter library: %zu pictures, %zu picture frames\n", textures.size(), instances.size());
    return ok;
}

} // namespace tools
} // namespace wv
} // namespace kw
