#include "config_tool/PictureFiles.h"

#include "library/PictureFrameLibrary.h"
#include "foundation/Path.h"
#include "foundation/Util.h"
#include "image/Image.h"
#include "image/JPEG.h"

#include <cstdio>

namespace kw::wv {

namespace {

// Byte for byte; a partial copy is removed, so that a half-written file never passes for the photograph.
bool copyFile(const char* from, const char* to) {
    FILE* in = std::fopen(from, "rb");
    if (!in) {
        return false;
    }
    FILE* out = std::fopen(to, "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        ok = std::fwrite(buffer, 1, n, out) == n;
    }
    ok = ok && !std::ferror(in);
    std::fclose(in);
    ok = std::fclose(out) == 0 && ok;
    ok = ok && Util::flushFile(Path(to));
    if (!ok) {
        Util::deleteFile(Path(to));
    }
    return ok;
}

bool saveCopy(const Image& whole, const char* to) {
    if (JPEG::save(whole, to, SourceCopyQuality) && Util::flushFile(Path(to))) {
        return true;
    }
    Util::deleteFile(Path(to));
    return false;
}

} // namespace

Image* fitTexture(Image& image, int size, Image*& made) {
    made = nullptr;
    if (image.getWidth() == size && image.getHeight() == size) {
        return &image;
    }
    float scale = 1.0f;
    int offsetX = 0;
    int offsetY = 0;
    made = new Image(image, size, size, scale, offsetX, offsetY);
    return made;
}

bool saveTexture(const Image& image, const String& file, int quality) {
    String temporary;
    temporary.format("%s.tmp", file.getText());
    const Path written(temporary);
    if (JPEG::save(image, written.getText(), quality) && Util::flushFile(written) &&
        Util::replaceFile(written, Path(file))) {
        return true;
    }
    Util::deleteFile(written);
    return false;
}

bool keepSourceCopy(const Library& library, const String& photograph, const Image* whole, String& copy) {
    String name;
    if (!freeImageFile(library, name)) {
        Util::printf("No free source picture name for \"%s\"\n", photograph.getText());
        return false;
    }
    const Path target(name);
    if (whole ? !saveCopy(*whole, target.getText()) : !copyFile(photograph.getText(), target.getText())) {
        Util::printf("Couldn't copy \"%s\" to \"%s\"\n", photograph.getText(), target.getText());
        return false;
    }
    copy = target.getString();
    return true;
}

} // namespace kw::wv
