// Photographs as cameras store them: EXIF blocks with an orientation tag, put into JPEG files of the project's own
// writer, and a small picture of six coloured cells that no turn or mirror maps onto itself.
#pragma once

#include "image/Image.h"
#include "image/JPEG.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace kw::test {

// The APP1 data of an EXIF block whose first directory holds one entry: the orientation as a SHORT.
inline std::string exifBlock(int orientation, bool bigEndian = false) {
    std::string b("Exif\0\0", 6);
    auto put16 = [&](unsigned v) {
        if (bigEndian) {
            b += char(v >> 8), b += char(v & 0xff);
        } else {
            b += char(v & 0xff), b += char(v >> 8);
        }
    };
    auto put32 = [&](uint32_t v) {
        if (bigEndian) {
            put16(v >> 16), put16(v & 0xffff);
        } else {
            put16(v & 0xffff), put16(v >> 16);
        }
    };
    b += bigEndian ? "MM" : "II";
    put16(42);
    put32(8);                          // the first directory follows the header
    put16(1);                          // one entry
    put16(0x0112), put16(3), put32(1); // orientation, SHORT, one value
    put16(unsigned(orientation)), put16(0);
    put32(0); // no next directory
    return b;
}

// The JPEG file's bytes with an APP1 marker holding data right after the start of image.
inline std::string withApp1(const std::string& jpeg, const std::string& data) {
    const size_t length = data.size() + 2;
    std::string marker("\xff\xe1", 2);
    marker += char(length >> 8);
    marker += char(length & 0xff);
    return jpeg.substr(0, 2) + marker + data + jpeg.substr(2);
}

// The upright picture: two rows of three cells, A B C over D E F.
const int CellColumns = 3;
const int CellRows = 2;

// How a camera stores that picture under each orientation tag (index 1 to 8): the rows of cells, top row first,
// separated by '/'.
const char* const StoredCells[9] = {nullptr,   "ABC/DEF",  "CBA/FED",  "FED/CBA", "DEF/ABC",
                                    "AD/BE/CF", "CF/BE/AD", "FC/EB/DA", "DA/EB/FC"};

inline void cellColour(char cell, unsigned char* p) {
    static const unsigned char colours[6][3] = {{230, 30, 30}, {30, 200, 30}, {30, 30, 230},
                                                {240, 240, 40}, {230, 40, 230}, {40, 230, 230}};
    const unsigned char* c = colours[cell - 'A'];
    p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
}

// A picture of cells of size × size pixels laid out as rows ("ABC/DEF").
inline void paintCells(kw::wv::Image& image, const std::string& rows, int size) {
    int columns = int(rows.find('/'));
    int count = int(rows.size() + 1) / (columns + 1);
    image.allocate(columns * size, count * size);
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            cellColour(rows[size_t((y / size) * (columns + 1) + x / size)],
                       image.getPixels() + (size_t(y) * image.getWidth() + x) * 4);
        }
    }
}

// A JPEG file of the cells as stored under the orientation, with its tag; false when it cannot be written.
inline bool writeOrientedPhoto(const std::string& path, int orientation, int cellSize) {
    kw::wv::Image stored;
    paintCells(stored, StoredCells[orientation], cellSize);
    if (!kw::wv::JPEG::save(stored, path.c_str(), 95)) {
        return false;
    }
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << withApp1(bytes, exifBlock(orientation, orientation % 2 == 0));
    return bool(out);
}

// Whether the pixel at (x, y) of image has the cell's colour, within what JPEG coding leaves of it.
inline bool showsCell(const kw::wv::Image& image, int x, int y, char cell, int tolerance = 40) {
    unsigned char want[4];
    cellColour(cell, want);
    const unsigned char* p = image.getPixels() + (size_t(y) * image.getWidth() + x) * 4;
    for (int c = 0; c < 3; ++c) {
        if (p[c] + tolerance < want[c] || p[c] > want[c] + tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace kw::test
