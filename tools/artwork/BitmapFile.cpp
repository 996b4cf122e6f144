// Little-endian bitmap and icon layouts: bottom-up rows padded to four bytes, BITMAPINFOHEADER, no compression.
#include "tools/artwork/BitmapFile.h"

#include <cstdio>

namespace kw {
namespace wv {
namespace tools {

namespace {

// Values are split into bytes by shifting, so the files come out little-endian whatever the byte
// order of the machine that writes them.
class Bytes {
public:
    void u8(uint32_t v) { _b.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) { u8(v & 0xff); u8((v >> 8) & 0xff); }
    void u32(uint32_t v) { u16(v & 0xffff); u16(v >> 16); }
    void pad4() { while (_b.size() % 4) u8(0); }
    void append(const std::vector<uint8_t>& other) { _b.insert(_b.end(), other.begin(), other.end()); }
    size_t size() const { return _b.size(); }
    const std::vector<uint8_t>& data() const { return _b; }

private:
    std::vector<uint8_t> _b;
};

// Rounds a row's bits up to whole 32-bit words. 30 pixels take 4 bytes at 1 bit, and 92 at 24 bits
// (90 of pixels and 2 of padding).
int rowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// Writes the 40-byte header that both bitmaps and icon entries begin their image data with. A
// positive height tells readers that the rows run bottom-up, as rows() produces them.
void infoHeader(Bytes& b, int width, int height, int bits, int paletteCount, uint32_t imageSize) {
    b.u32(40);
    b.u32(static_cast<uint32_t>(width));
    b.u32(static_cast<uint32_t>(height));
    b.u16(1);
    b.u16(static_cast<uint32_t>(bits));
    b.u32(0);  // BI_RGB
    b.u32(imageSize);
    b.u32(2835);  // 72 dpi
    b.u32(2835);
    // 0 for 24 and 32 bits, which have no palette; otherwise it must equal the number of entries
    // that palette() writes next.
    b.u32(static_cast<uint32_t>(paletteCount));
    b.u32(0);
}

void palette(Bytes& b, const std::vector<uint8_t>& rgb) {
    // Turns RGB triples into the format's blue, green, red, zero entries. An incomplete triple at
    // the end is dropped.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        b.u8(rgb[i + 2]);
        b.u8(rgb[i + 1]);
        b.u8(rgb[i]);
        b.u8(0);
    }
}

// Pixel rows bottom-up; pixel(x, y) appends one pixel's bits into the row packer.
template <typename RowWriter>
std::vector<uint8_t> rows(int width, int height, int bits, RowWriter writeRow) {
    Bytes b;
    for (int y = height - 1; y >= 0; --y) {
        // The buffer already holds the rows below, so padding is measured from this row's start.
        // writeRow may append fewer bytes than rowBytes() but not more, since nothing cuts a long
        // row.
        size_t start = b.size();
        writeRow(b, y);
        while (b.size() - start < static_cast<size_t>(rowBytes(width, bits))) b.u8(0);
    }
    return b.data();
}

std::vector<uint8_t> packBits(int width, int height, const std::vector<bool>& on) {
    return rows(width, height, 1, [&](Bytes& b, int y) {
        for (int x = 0; x < width; x += 8) {
            uint32_t byte = 0;
            for (int k = 0; k < 8 && x + k < width; ++k) {
                // The leftmost pixel takes the highest bit: pixels on, off, on give 0xA0. With a
                // width of 30 the fourth byte uses its top six bits and the rest stay 0.
                if (on[y * width + x + k]) byte |= 0x80u >> k;
            }
            b.u8(byte);
        }
    });
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "Couldn't write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data().data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes what is still buffered, so a full disk may show only here. It is called
    // before ok is tested so that the file is closed after a short write too.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool writeBitmap(const std::string& path, int width, int height, int bits, const std::vector<uint8_t>& paletteRgb,
                 const std::vector<uint8_t>& pixelRows) {
    int paletteCount = static_cast<int>(paletteRgb.size() / 3);
    // File header, info header and four bytes per palette entry precede the pixels: 54 bytes for
    // true colour, 62 for monochrome, 1078 with 256 colours.
    uint32_t offset = 14 + 40 + 4 * paletteCount;
    Bytes b;
    b.u8('B');
    b.u8('M');
    b.u32(offset + static_cast<uint32_t>(pixelRows.size()));
    // Two reserved 16-bit fields, written as one zero.
    b.u32(0);
    b.u32(offset);
    infoHeader(b, width, height, bits, paletteCount, static_cast<uint32_t>(pixelRows.size()));
    palette(b, paletteRgb);
    b.append(pixelRows);
    return writeFile(path, b);
}

// An icon entry's image: header with doubled height, pixels, then the AND mask (1 = transparent).
std::vector<uint8_t> iconEntry(const IconImage& image, bool trueColour) {
    const std::vector<uint8_t> pal = BitmapFile::standardPalette();
    int n = image.size;
    std::vector<bool> transparent(static_cast<size_t>(n) * n);
    // The mask knows only on and off, so half coverage is the limit: alpha 127 is transparent, 128
    // opaque.
    for (int i = 0; i < n * n; ++i) transparent[i] = image.rgba[i * 4 + 3] < 128;
    std::vector<uint8_t> pixels;
    if (trueColour) {
        // Blue, green, red, alpha. The colours go in as they are, not multiplied by alpha.
        pixels = rows(n, n, 32, [&](Bytes& b, int y) {
            for (int x = 0; x < n; ++x) {
                const uint8_t* p = &image.rgba[(y * n + x) * 4];
                b.u8(p[2]);
                b.u8(p[1]);
                b.u8(p[0]);
                b.u8(p[3]);
            }
        });
    } else {
        pixels = rows(n, n, 8, [&](Bytes& b, int y) {
            for (int x = 0; x < n; ++x) {
                const uint8_t* p = &image.rgba[(y * n + x) * 4];
                // Index 0 is black in the standard palette. A transparent pixel has to be black,
                // because old systems XOR the colour onto the background that the mask has kept.
                b.u8(transparent[y * n + x] ? 0 : BitmapFile::nearestIndex(pal, p[0], p[1], p[2]));
            }
        });
    }
    std::vector<uint8_t> mask = packBits(n, n, transparent);
    Bytes b;
    // The height counts colour rows and mask rows together. At 48 pixels and 32 bits it is 96,
    // with 9216 bytes of colour and 384 of mask.
    infoHeader(b, n, 2 * n, trueColour ? 32 : 8, trueColour ? 0 : 256,
               static_cast<uint32_t>(pixels.size() + mask.size()));
    if (!trueColour) palette(b, pal);
    b.append(pixels);
    b.append(mask);
    return b.data();
}

} // namespace

bool BitmapFile::writeTrueColour(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> pixels = rows(width, height, 24, [&](Bytes& b, int y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[(y * width + x) * 3];
            b.u8(p[2]);
            b.u8(p[1]);
            b.u8(p[0]);
        }
    });
    return writeBitmap(path, width, height, 24, {}, pixels);
}

bool BitmapFile::writePaletted(const std::string& path, int width, int height, const std::vector<uint8_t>& indices,
                               const std::vector<uint8_t>& paletteRgb) {
    // Indices are copied unchecked, so each must be below the number of palette entries.
    std::vector<uint8_t> pixels = rows(width, height, 8, [&](Bytes& b, int y) {
        for (int x = 0; x < width; ++x) b.u8(indices[y * width + x]);
    });
    return writeBitmap(path, width, height, 8, paletteRgb, pixels);
}

bool BitmapFile::writeMonochrome(const std::string& path, int width, int height, const std::vector<bool>& white) {
    // Entry 0 is black and entry 1 white, so a set bit from packBits shows as white.
    return writeBitmap(path, width, height, 1, {0, 0, 0, 255, 255, 255}, packBits(width, height, white));
}

bool BitmapFile::writeIcon(const std::string& path, const std::vector<IconImage>& images) {
    std::vector<std::vector<uint8_t>> entries;
    std::vector<const IconImage*> sources;
    std::vector<bool> trueColour;
    // All sizes go in at 32 bits first, then again with 256 colours. The three vectors grow
    // together, so one index describes one entry.
    for (bool tc : {true, false}) {
        for (const IconImage& image : images) {
            entries.push_back(iconEntry(image, tc));
            // Points into the caller's vector, which stays unchanged during this call.
            sources.push_back(&image);
            trueColour.push_back(tc);
        }
    }
    Bytes b;
    b.u16(0);
    // Type 1 marks an icon.
    b.u16(1);
    b.u16(static_cast<uint32_t>(entries.size()));
    // Image data begins after the 6-byte header and a 16-byte directory record per entry; three
    // sizes in two depths make six entries and a first offset of 102.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        int n = sources[i]->size;
        // The field is one byte, and the format reads 0 as 256.
        b.u8(n >= 256 ? 0 : n);
        b.u8(n >= 256 ? 0 : n);
        b.u8(0);
        b.u8(0);
        b.u16(1);
        b.u16(trueColour[i] ? 32 : 8);
        b.u32(static_cast<uint32_t>(entries[i].size()));
        b.u32(offset);
        offset += static_cast<uint32_t>(entries[i].size());
    }
    // The images must follow in directory order, since the offsets above were summed that way.
    for (const auto& e : entries) b.append(e);
    return writeFile(path, b);
}

std::vector<uint8_t> BitmapFile::standardPalette() {
    std::vector<uint8_t> pal;
    // The cube fills 0 to 215, with index 36r + 6g + b and levels 51 apart.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                pal.push_back(static_cast<uint8_t>(r * 51));
                pal.push_back(static_cast<uint8_t>(g * 51));
                pal.push_back(static_cast<uint8_t>(b * 51));
            }
    for (int i = 0; i < 40; ++i) {
        // The ramp runs from 6 to 248 in entries 216 to 255. Black and white are left out because
        // the cube has them.
        uint8_t v = static_cast<uint8_t>((i + 1) * 255 / 41);
        pal.push_back(v);
        pal.push_back(v);
        pal.push_back(v);
    }
    return pal;
}

uint8_t BitmapFile::nearestIndex(const std::vector<uint8_t>& pal, int r, int g, int b) {
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i + 2 < pal.size(); i += 3) {
        long dr = r - pal[i], dg = g - pal[i + 1], db = b - pal[i + 2];
        // Squared distance with green weighted most and blue least. Grey 100 is 36 from the cube's
        // 102 but 9 from the ramp's 99, so it gets index 231.
        long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // A negative distance means nothing was compared yet. On a tie the earlier entry stays; an
        // empty palette gives 0.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i / 3);
        }
    }
    return static_cast<uint8_t>(best);
}

} // namespace tools
} // namespace wv
} // namespace kw
