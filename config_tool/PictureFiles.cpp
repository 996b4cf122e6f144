#include "config_tool/PictureFiles.h"

#include "foundation/Path.h"
#include "foundation/Util.h"
#include "image/Image.h"

#include <cstdio>

namespace kw::wv {

namespace {

const int OrderedAttempts = 90;
const int Attempts = 100;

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
    if (!ok) {
        Util::deleteFile(Path(to));
    }
    return ok;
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

bool keepSourceCopy(const String& workingDirectory, const String& photograph, String& copy) {
    Path directory(workingDirectory);
    directory.append(Path("images"));
    if (!Util::makeDirectories(directory, true)) {
        Util::printf("Couldn't create image directory \"%s\"\n", directory.getText());
        return false;
    }
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const int number = attempt < OrderedAttempts ? attempt : Util::random(100, 2000000000);
        String name;
        name.format("image%03d.jpg", number);
        Path candidate(directory);
        candidate.append(Path(name));
        if (!Util::exists(candidate)) {
            if (!copyFile(photograph.getText(), candidate.getText())) {
                Util::printf("Couldn't copy \"%s\" to \"%s\"\n", photograph.getText(), candidate.getText());
                return false;
            }
            copy = candidate.getString();
            return true;
        }
    }
    Util::printf("No free image file name in \"%s\"\n", directory.getText());
    return false;
}

} // namespace kw::wv
