// The library reports fatal errors through a callback that must not return; it jumps back to the call that
// set up the codec, which then cleans up. Only plain data lives across the jump.
#include "image/JPEG.h"

#include "foundation/Util.h"
#include "image/ExifOrientation.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace kw {
namespace wv {

namespace {

struct ErrorManager {
    jpeg_error_mgr library; // first, so that the library's pointer is also ours
    std::jmp_buf jump;
    const char* volatile message; // set on the way to the jump
};

[[noreturn]] void errorExit(j_common_ptr codec) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(codec->err);
    errors->message = "jpeg error";
    std::longjmp(errors->jump, 1);
}

void installErrorManager(ErrorManager& errors) {
    jpeg_std_error(&errors.library);
    errors.library.error_exit = errorExit;
    errors.message = nullptr;
}

// A photo's header may claim any size up to 65500 × 65500; refuse what no real picture needs before the
// library or we allocate for it.
bool isAcceptableSize(JDIMENSION width, JDIMENSION height) {
    return width > 0 && height > 0 &&
           static_cast<unsigned long long>(width) * height <= static_cast<unsigned long long>(Image::MaxPixels);
}

void copyScanline(const JSAMPLE* row, int components, int width, unsigned char* out) {
    if (components == 1) {
        for (int x = 0; x < width; ++x, out += 4) {
            out[0] = out[1] = out[2] = row[x];
            out[3] = 255;
        }
    } else if (components == 3) {
        for (int x = 0; x < width; ++x, out += 4, row += 3) {
            out[0] = row[0];
            out[1] = row[1];
            out[2] = row[2];
            out[3] = 255;
        }
    }
    // Other component counts (CMYK files) leave the marker colour.
}

// A fit into fitWidth × fitHeight, as the fitting constructor places it, needs no more than its longer side's
// pixels: the library reduces while it decodes (n/8, n = 1…7), which spares the inverse transforms and the
// colour conversion of all the pixels a reduction would average away. The smallest n that still leaves the
// fit a reduction is taken; without a fit (or when no n will do) the photo is decoded at full size.
void chooseScale(jpeg_decompress_struct& codec, int fitWidth, int fitHeight) {
    if (fitWidth > 0 && fitHeight > 0) {
        float fitAspect = float(fitWidth) / float(fitHeight);
        codec.scale_denom = 8;
        for (unsigned n = 1; n < 8; ++n) {
            codec.scale_num = n;
            jpeg_calc_output_dimensions(&codec);
            bool wider = float(codec.output_width) / float(codec.output_height) > fitAspect;
            if (wider ? codec.output_width >= JDIMENSION(fitWidth) : codec.output_height >= JDIMENSION(fitHeight)) {
                return;
            }
        }
    }
    codec.scale_num = 1;
    codec.scale_denom = 1;
}

// Grey and colour photos decode straight into the image's red, green, blue, alpha bytes, the library's own
// expansion giving the same bytes as copying each row; other colour spaces keep the row copy.
bool decodesToRGBA(jpeg_decompress_struct& codec) {
#ifdef JCS_EXTENSIONS
    if (codec.out_color_space == JCS_RGB || codec.out_color_space == JCS_GRAYSCALE) {
        codec.out_color_space = JCS_EXT_RGBA;
        return true;
    }
#endif
    return false;
}

void readIntoImage(jpeg_decompress_struct& codec, Image& image) {
    const int batch = 16;
    int width = image.getWidth();
    JSAMPROW rows[batch];
    while (codec.output_scanline < codec.output_height) {
        int first = static_cast<int>(codec.output_scanline);
        int count = image.getHeight() - first < batch ? image.getHeight() - first : batch;
        for (int i = 0; i < count; ++i) {
            rows[i] = image.getPixels() + static_cast<size_t>(first + i) * width * 4;
        }
        if (jpeg_read_scanlines(&codec, rows, static_cast<JDIMENSION>(count)) == 0) {
            image.markRows(first); // a suspending source; ours never suspends
            return;
        }
    }
}

void readByRows(jpeg_decompress_struct& codec, Image& image) {
    int width = image.getWidth();
    int components = codec.output_components;
    JSAMPARRAY row = (*codec.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&codec), JPOOL_IMAGE,
                                                 codec.output_width * components, 1);
    while (codec.output_scanline < codec.output_height) {
        unsigned char* out = image.getPixels() + static_cast<size_t>(codec.output_scanline) * width * 4;
        if (jpeg_read_scanlines(&codec, row, 1) != 1) {
            break; // a suspending source; ours never suspends
        }
        copyScanline(row[0], components, width, out);
    }
}

// The orientation of the first APP1 marker that is an EXIF block; the library kept the markers it was asked to.
Orientation savedOrientation(const jpeg_decompress_struct& codec) {
    for (jpeg_saved_marker_ptr marker = codec.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
            std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
            return exifOrientation(marker->data, marker->data_length);
        }
    }
    return Orientation::Upright;
}

// The photograph as it is seen: the fit asked for is that of the upright picture, so for a photograph stored on its
// side the decoding's fit has its sides swapped; the reduced decoding is then turned, which costs a fraction of
// the decoding itself.
void turnUpright(Image*& image, Orientation orientation) {
    if (orientation == Orientation::Upright) {
        return;
    }
    Image* upright = new Image();
    upright->copyOriented(*image, orientation);
    if (upright->getPixels() == nullptr) {
        Util::printf("JPEG::load Error \"out of memory\"\n");
        delete upright;
        upright = nullptr;
    }
    delete image;
    image = upright;
}

Image* decode(const char* fileName, int fitWidth, int fitHeight, int* fullWidth, int* fullHeight, bool upright) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        Util::printf("Couldn't open file \"%s\"\n", fileName);
        return nullptr;
    }
    jpeg_decompress_struct codec = {}; // a null memory manager makes destroying a never-created codec harmless
    ErrorManager errors;
    Image* volatile image = nullptr;
    codec.err = &errors.library;
    installErrorManager(errors);
    // The codec reports every failure by jumping back here; the codec, the file and a half-read image all go.
    if (setjmp(errors.jump) != 0) {
        Util::printf("JPEG::load Error \"%s\"\n", errors.message);
        jpeg_destroy_decompress(&codec);
        std::fclose(file);
        delete image;
        return nullptr;
    }
    jpeg_create_decompress(&codec);
    jpeg_stdio_src(&codec, file);
    if (upright) {
        jpeg_save_markers(&codec, JPEG_APP0 + 1, 0xffff);
    }
    jpeg_read_header(&codec, TRUE);
    if (!isAcceptableSize(codec.image_width, codec.image_height)) {
        errors.message = "image too large";
        std::longjmp(errors.jump, 1);
    }
    const Orientation orientation = upright ? savedOrientation(codec) : Orientation::Upright;
    const bool swapped = swapsSides(orientation);
    chooseScale(codec, swapped ? fitHeight : fitWidth, swapped ? fitWidth : fitHeight);
    bool rgba = decodesToRGBA(codec);
    jpeg_start_decompress(&codec);
    image = new Image();
    if (rgba) {
        image->allocateUnfilled(static_cast<int>(codec.output_width), static_cast<int>(codec.output_height));
    } else {
        image->allocate(static_cast<int>(codec.output_width), static_cast<int>(codec.output_height));
    }
    if (image->getPixels() == nullptr) {
        errors.message = "out of memory";
        std::longjmp(errors.jump, 1);
    }
    if (rgba) {
        readIntoImage(codec, *image);
    } else {
        readByRows(codec, *image);
    }
    if (fullWidth != nullptr) {
        *fullWidth = static_cast<int>(swapped ? codec.image_height : codec.image_width);
    }
    if (fullHeight != nullptr) {
        *fullHeight = static_cast<int>(swapped ? codec.image_width : codec.image_height);
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    std::fclose(file);
    Image* decoded = image;
    turnUpright(decoded, orientation);
    if (decoded == nullptr && fullWidth != nullptr) {
        *fullWidth = 0;
        *fullHeight = 0;
    }
    return decoded;
}

} // namespace

Image* JPEG::load(const char* fileName) {
    return decode(fileName, 0, 0, nullptr, nullptr, false);
}

Image* JPEG::loadForFit(const char* fileName, int fitWidth, int fitHeight, int& fullWidth, int& fullHeight) {
    fullWidth = 0;
    fullHeight = 0;
    return decode(fileName, fitWidth, fitHeight, &fullWidth, &fullHeight, false);
}

Image* JPEG::loadUpright(const char* fileName, int fitWidth, int fitHeight, int& fullWidth, int& fullHeight) {
    fullWidth = 0;
    fullHeight = 0;
    return decode(fileName, fitWidth, fitHeight, &fullWidth, &fullHeight, true);
}

Image* JPEG::loadFitted(const char* fileName, int w, int h, float& scale, int& offsetX, int& offsetY) {
    int fullWidth;
    int fullHeight;
    std::unique_ptr<Image> photo(loadForFit(fileName, w, h, fullWidth, fullHeight));
    if (!photo) {
        return nullptr;
    }
    return new Image(*photo, w, h, scale, offsetX, offsetY);
}

bool JPEG::save(const Image& image, const char* fileName, int quality) {
    int width = image.getWidth();
    int height = image.getHeight();
    if (width <= 0 || height <= 0) {
        return false;
    }
    std::FILE* file = std::fopen(fileName, "wb");
    if (file == nullptr) {
        Util::printf("JPEG::save   Can't write file \"%s\"\n", fileName);
        return false;
    }
    JSAMPLE* buffer = new JSAMPLE[static_cast<size_t>(width) * 3];
    jpeg_compress_struct codec = {};
    ErrorManager errors;
    codec.err = &errors.library;
    installErrorManager(errors);
    // As for reading: a codec failure jumps back here, and the file written so far stays as it is.
    if (setjmp(errors.jump) != 0) {
        Util::printf("JPEG::save Error \"%s\"\n", errors.message);
        jpeg_destroy_compress(&codec);
        std::fclose(file);
        delete[] buffer;
        return false;
    }
    jpeg_create_compress(&codec);
    jpeg_stdio_dest(&codec, file);
    codec.image_width = static_cast<JDIMENSION>(width);
    codec.image_height = static_cast<JDIMENSION>(height);
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality, TRUE);
    jpeg_start_compress(&codec, TRUE);
    JSAMPROW row = buffer;
    const unsigned char* pixels = image.getPixels();
    while (codec.next_scanline < codec.image_height) {
        const unsigned char* in = pixels + static_cast<size_t>(codec.next_scanline) * width * 4;
        for (int x = 0; x < width; ++x, in += 4) {
            buffer[x * 3 + 0] = in[0];
            buffer[x * 3 + 1] = in[1];
            buffer[x * 3 + 2] = in[2];
        }
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    delete[] buffer;
    // Some C libraries' fclose reports success after a final flush that failed: the flush is asked on its own.
    bool written = std::fflush(file) == 0 && !std::ferror(file);
    written = std::fclose(file) == 0 && written;
    if (!written) {
        Util::printf("JPEG::save   Can't write file \"%s\"\n", fileName);
    }
    return written;
}

} // namespace wv
} // namespace kw
