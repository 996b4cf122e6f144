// An APP1 marker's data as a photograph brings it: any bytes give one of the eight orientations, the same one every
// time, read within the bytes given (the input is copied into a buffer of exactly its size, so that a read past
// its end is caught). The same bytes as a TIFF file's header and first directory go through the size reader.
#include "image/ExifOrientation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using kw::wv::exifOrientation;
using kw::wv::Orientation;

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "ExifOrientationFuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<unsigned char[]> exact(new unsigned char[size > 0 ? size : 1]);
    std::memcpy(exact.get(), data, size);
    const Orientation orientation = exifOrientation(exact.get(), size);
    const int value = static_cast<int>(orientation);
    if (value < 1 || value > 8) {
        fail("an orientation outside 1 ... 8");
    }
    if (exifOrientation(exact.get(), size) != orientation) {
        fail("a second reading gave another orientation");
    }
    kw::wv::TiffHeader header;
    if (kw::wv::readTiffHeader(exact.get(), size, header) && header.firstDirectory < size) {
        uint32_t width = 0;
        kw::wv::findTiffNumber(exact.get() + header.firstDirectory, size - header.firstDirectory,
                               header.littleEndian, 256, width);
    }
    return 0;
}
