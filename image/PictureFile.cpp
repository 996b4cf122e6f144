// The kind of a picture is told by its first bytes, not by its name: a renamed file still opens. The sizes in the
// headers let a picture that is too large be refused before anything is decoded.
#include "image/PictureFile.h"

#include "foundation/Util.h"
#include "image/ExifOrientation.h"
#include "image/Image.h"
#include "image/JPEG.h"

#include <cstdio>
#include <cstring>

namespace kw {
namespace wv {

namespace {

const size_t HeaderBytes = 32;
// Enough entries for the directories real TIFF files have; a larger count is read only this far.
const size_t TiffDirectoryBytes = 2 + 12 * 256;
const uint16_t TiffWidthTag = 256;
const uint16_t TiffHeightTag = 257;

uint32_t bigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t littleEndian16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t littleEndian32(const unsigned char* p) { return littleEndian16(p) | littleEndian16(p + 2) << 16; }

// Sides beyond what an int holds are kept as the largest int, which no limit lets through.
int side(long long value) { return static_cast<int>(value > 0x7fffffff ? 0x7fffffff : value < 0 ? 0 : value); }

void setSize(PictureHeader& header, long long width, long long height) {
    header.width = side(width);
    header.height = side(height);
}

void readTiffSize(std::FILE* file, const unsigned char* head, PictureHeader& header) {
    TiffHeader tiff;
    if (!readTiffHeader(head, HeaderBytes, tiff) || std::fseek(file, long(tiff.firstDirectory), SEEK_SET) != 0) {
        return;
    }
    unsigned char directory[TiffDirectoryBytes];
    const size_t got = std::fread(directory, 1, sizeof directory, file);
    uint32_t width = 0;
    uint32_t height = 0;
    if (findTiffNumber(directory, got, tiff.littleEndian, TiffWidthTag, width) &&
        findTiffNumber(directory, got, tiff.littleEndian, TiffHeightTag, height)) {
        setSize(header, width, height);
    }
}

// The kind and size from the first bytes; for TIFF the size is in its first directory.
void readHeader(std::FILE* file, const unsigned char* head, size_t got, PictureHeader& header) {
    static const unsigned char Png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) {
        header.format = PictureFormat::JPEG;
    } else if (got >= 24 && std::memcmp(head, Png, sizeof Png) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        header.format = PictureFormat::PNG;
        setSize(header, bigEndian32(head + 16), bigEndian32(head + 20));
    } else if (got >= 10 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0)) {
        header.format = PictureFormat::GIF;
        setSize(header, littleEndian16(head + 6), littleEndian16(head + 8));
    } else if (got >= 26 && head[0] == 'B' && head[1] == 'M') {
        header.format = PictureFormat::BMP;
        if (littleEndian32(head + 14) == 12) { // the oldest header, with 16-bit sides
            setSize(header, littleEndian16(head + 18), littleEndian16(head + 20));
        } else { // a negative height is a picture stored top row first
            const long long height = int32_t(littleEndian32(head + 22));
            setSize(header, int32_t(littleEndian32(head + 18)), height < 0 ? -height : height);
        }
    } else if (got >= 8 && (std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0)) {
        header.format = PictureFormat::TIFF;
        readTiffSize(file, head, header);
    }
}

LoadedPicture loadWhole(const char* fileName, const PictureHeader& header, const PictureDecoder* others) {
    LoadedPicture picture;
    picture.header = header;
    if (others == nullptr || header.width <= 0 || header.height <= 0) {
        Util::printf("Couldn't read picture \"%s\"\n", fileName);
        return picture;
    }
    if (static_cast<long long>(header.width) * header.height > MaxWholePicturePixels) {
        Util::printf("Picture \"%s\" is too large (%d x %d)\n", fileName, header.width, header.height);
        picture.result = PictureResult::TooLarge;
        return picture;
    }
    picture.image.reset(others->decode(fileName));
    // The decoder has the last word on the size; it must still be within the limit the header passed.
    if (!picture.image || picture.image->getPixels() == nullptr ||
        static_cast<long long>(picture.image->getWidth()) * picture.image->getHeight() > MaxWholePicturePixels) {
        Util::printf("Couldn't decode picture \"%s\"\n", fileName);
        picture.image.reset();
        return picture;
    }
    picture.fullWidth = picture.image->getWidth();
    picture.fullHeight = picture.image->getHeight();
    picture.result = PictureResult::Loaded;
    return picture;
}

} // namespace

void layOnWhite(Image& image, bool blueFirst) {
    unsigned char* p = image.getPixels();
    const size_t count = static_cast<size_t>(image.getWidth()) * image.getHeight();
    const int red = blueFirst ? 2 : 0;
    for (size_t i = 0; i < count; ++i, p += 4) {
        const unsigned a = p[3];
        const unsigned white = 255 * (255 - a) + 127;
        const unsigned char r = p[red];
        const unsigned char b = p[2 - red];
        p[0] = static_cast<unsigned char>((r * a + white) / 255);
        p[1] = static_cast<unsigned char>((p[1] * a + white) / 255);
        p[2] = static_cast<unsigned char>((b * a + white) / 255);
        p[3] = 255;
    }
}

PictureHeader readPictureHeader(const char* fileName) {
    PictureHeader header;
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        return header;
    }
    unsigned char head[HeaderBytes] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    readHeader(file, head, got, header);
    std::fclose(file);
    return header;
}

LoadedPicture loadPicture(const char* fileName, int fitWidth, int fitHeight, const PictureDecoder* others) {
    const PictureHeader header = readPictureHeader(fileName);
    if (header.format != PictureFormat::JPEG && header.format != PictureFormat::Unknown) {
        return loadWhole(fileName, header, others);
    }
    // Anything else goes to the JPEG decoder, which says why it cannot read it.
    LoadedPicture picture;
    picture.header = header;
    picture.image.reset(JPEG::loadUpright(fileName, fitWidth, fitHeight, picture.fullWidth, picture.fullHeight));
    picture.result = picture.image ? PictureResult::Loaded : PictureResult::Unreadable;
    return picture;
}

} // namespace wv
} // namespace kw
